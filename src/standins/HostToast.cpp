#include "standins/HostClasses.h"

#include "standins/HostState.h"
#include "standins/HostUiThread.h"

namespace engine::host {

void buildToastClass(State& s)
{
    ClassDef& toast = s.classes[toastClass];
    toast.staticMethods.insert({"makeText", {"OSI", [](const AndroidRef&, const Args& a) {
                                                 if (!HostUiThread::isCurrent()) {
                                                     hostError("RuntimeException: Toast.makeText off the UI thread");
                                                     return AndroidValue{};
                                                 }
                                                 auto t = newObject(toastClass);
                                                 t->fields["text"] = str(a[1]);
                                                 return AndroidValue{t};
                                             }}});
    toast.methods.insert({"show", {"", [](const AndroidRef& self, const Args&) {
                                       const std::string text = str(field(self, "text"));
                                       std::lock_guard lock(state().mutex);
                                       state().toasts.push_back(text);
                                       return AndroidValue{};
                                   }}});
}

} // namespace engine::host

// Anchors the app library while its classes are being written.
namespace app_layer {
int version()
{
    return 1;
}
} // namespace app_layer

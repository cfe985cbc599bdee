#include "framework/DataBundle.h"

#include "framework/BroadcastHandler.h"
#include "framework/DuplicateKeyError.h"
#include "framework/TypeCastError.h"
#include "framework/ui/uiParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qvo::DataBundle;

// Empties the process-wide pool so each case starts with none.
void drainPool()
{
    std::vector<std::shared_ptr<DataBundle>> held;
    for (int i = 0; i < 64; ++i)
        held.push_back(DataBundle::getDefaultBundle());
}

// Catches: a pool that hands out a new bundle although one was given back,
// hands out the oldest instead of the last, or returns it still full.
TEST(DataBundle, RecoveredBundlesComeBackEmptyLastInFirstOut)
{
    drainPool();
    auto first = DataBundle::getDefaultBundle();
    auto second = DataBundle::getDefaultBundle();
    EXPECT_NE(first, second);
    first->setValue("type", 1).setValue("name", std::string("ui_setting"));
    second->setValue("type", 2);
    first->recovery();
    second->recovery();
    auto next = DataBundle::getDefaultBundle();
    EXPECT_EQ(next, second);
    EXPECT_FALSE(next->haskey("type"));
    EXPECT_EQ(DataBundle::getDefaultBundle(), first);
    EXPECT_FALSE(first->haskey("name"));
}

// Catches: a bundle given back twice being handed to two holders at once.
TEST(DataBundle, ABundleGivenBackTwiceIsPooledOnce)
{
    drainPool();
    auto bundle = DataBundle::getDefaultBundle();
    bundle->recovery();
    bundle->recovery();
    EXPECT_EQ(DataBundle::getDefaultBundle(), bundle);
    EXPECT_NE(DataBundle::getDefaultBundle(), bundle);
}

// Catches: haskey/removekey disagreeing with the stored entries, or a
// removal of a missing key failing.
TEST(DataBundle, KeysCanBeTestedAndRemoved)
{
    auto bundle = DataBundle::getDefaultBundle();
    bundle->setValue("type", 1);
    EXPECT_TRUE(bundle->haskey("type"));
    EXPECT_FALSE(bundle->haskey("Type"));
    bundle->removekey("missing");
    bundle->removekey("type");
    EXPECT_FALSE(bundle->haskey("type"));
    EXPECT_EQ(bundle->getValue<int>("type", 9), 9);
    bundle->recovery();
}

// Catches: copyData overwriting an entry the destination already had, not
// failing, or rolling back the entries it copied before the clash.
TEST(DataBundle, CopyDataFailsAtTheFirstKeyTheDestinationHolds)
{
    auto bundle = DataBundle::getDefaultBundle();
    bundle->setValue("a", 1).setValue("b", 2).setValue("c", 3);
    // Clashing on each key in turn: the entries enumerated before it stay,
    // so the counts left behind are the positions 0, 1 and 2 in some order.
    std::vector<std::size_t> copiedBefore;
    for (const std::string clash : {"a", "b", "c"}) {
        qvo::BagValue::Map dest;
        dest.emplace(clash, qvo::BagValue::of(99));
        EXPECT_THROW(bundle->copyData(dest), qvo::DuplicateKeyError) << clash;
        EXPECT_EQ(dest.at(clash).as<int>(clash), 99) << clash;
        for (const auto& [key, value] : dest) {
            if (key != clash) {
                EXPECT_EQ(value.as<int>(key), key == "a" ? 1 : key == "b" ? 2 : 3);
            }
        }
        copiedBefore.push_back(dest.size() - 1);
    }
    std::sort(copiedBefore.begin(), copiedBefore.end());
    EXPECT_EQ(copiedBefore, (std::vector<std::size_t>{0, 1, 2}));

    qvo::BagValue::Map fresh;
    bundle->copyData(fresh);
    EXPECT_EQ(fresh.size(), 3u);
    bundle->recovery();
}

// Catches: a bundle that cannot carry a view's parameter bag, as the view
// manager's broadcast listener reads it, or a broadcast that does not reach
// every listener with the name and the bundle.
TEST(DataBundle, ABroadcastCarriesADialogAndItsParameterBag)
{
    auto param = std::make_shared<qvo::UI::uiParam>();
    param->PutIntValue("score", 12);
    auto bundle = DataBundle::getDefaultBundle();
    bundle->setValue("type", 2).setValue("param", param);

    qvo::BroadcastHandler broadcast;
    std::vector<std::string> heard;
    broadcast += [&](const std::string& name, const std::shared_ptr<DataBundle>& b) {
        heard.push_back(name + ":" + std::to_string(b->getValue<int>("type")) + ":" +
                        std::to_string(b->getValue<std::shared_ptr<qvo::UI::uiParam>>("param")->GetIntValue("score")));
    };
    const auto second = broadcast.add(
        [&](const std::string& name, const std::shared_ptr<DataBundle>&) { heard.push_back("second " + name); });
    broadcast("open", bundle);
    broadcast.remove(second);
    broadcast("again", bundle);
    EXPECT_EQ(heard, (std::vector<std::string>{"open:2:12", "second open", "again:2:12"}));
    EXPECT_THROW(bundle->getValue<float>("type"), qvo::TypeCastError);
    bundle->recovery();
}

} // namespace

/*
 * Unit checks of the control's value and container types, with no connection involved. They cover
 * CVariant kinds and equality, CItemBag order and shared handles, LookupRoom over a sparse list of
 * tab records, room handles after removal or after the control is gone, and Create refusing bad
 * options. Missing items and dead rooms fail with CDispatchException.
 */
#include "control/DispatchException.h"
#include "control/ItemBag.h"
#include "control/MsChatPr.h"
#include "control/RoomLookup.h"
#include "control/Variant.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A reference gives its target's text but keeps its own kind. Equality also compares kinds, so
// Long 5 differs from Short 5, while two references to equal values are equal.
TEST(Variant, KindsAndReferences) {
    const CVariant text = CVariant::String("hi");
    const CVariant ref = CVariant::Reference(text);
    EXPECT_EQ(text.kind(), CVariant::Kind::String);
    EXPECT_EQ(ref.kind(), CVariant::Kind::Reference);
    EXPECT_TRUE(ref.HoldsText());
    EXPECT_EQ(ref.Text(), "hi");
    EXPECT_FALSE(ref.IsString()); // a reference is not the string itself
    EXPECT_EQ(CVariant::Short(-2).ToLong(), -2);
    // The text of a number is empty, not its digits.
    EXPECT_EQ(CVariant::Long(7).Text(), "");
    EXPECT_FALSE(CVariant::Long(7).HoldsText());
    EXPECT_TRUE(CVariant().IsEmpty());
    EXPECT_EQ(CVariant::StringArray({"a", "b"}).ToStringArray(),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(CVariant::Reference(CVariant::Long(5)), CVariant::Reference(CVariant::Long(5)));
    EXPECT_FALSE(CVariant::Long(5) == CVariant::Short(5));
}

// Setting an existing name replaces its value in place, so names keep first-insertion order, and
// WalkBag visits them in that order. Item on an absent name throws, while HasItem gives 0.
TEST(ItemBag, ItemsKeepOrderAndMissingItemsFail) {
    CItemBag bag = CItemBag::Make();
    bag.SetBagKind("Query");
    bag.SetItem("Nickname", CVariant::String("bob"));
    bag.SetItem("NicknameOp", CVariant::String("StartsWith"));
    bag.SetItem("Nickname", CVariant::String("robert")); // replaces in place
    EXPECT_EQ(bag.BagKind(), "Query");
    EXPECT_EQ(bag.ItemNames().ToStringArray(),
              (std::vector<std::string>{"Nickname", "NicknameOp"}));
    EXPECT_EQ(bag.Item("Nickname").ToString(), "robert");
    EXPECT_EQ(bag.HasItem("Modes"), 0);
    EXPECT_THROW(bag.Item("Modes"), CDispatchException);
    const CItemBag copy = bag;
    EXPECT_TRUE(copy == bag); // a handle shares its items
    // A default-made bag has no items behind it, so even BagKind throws.
    EXPECT_THROW(CItemBag().BagKind(), CDispatchException);

    std::vector<std::string> walked;
    WalkBag(bag, [&](const std::string& name, const CVariant& value) {
        walked.push_back(name + "=" + value.Text());
    });
    EXPECT_EQ(walked, (std::vector<std::string>{"Nickname=robert", "NicknameOp=StartsWith"}));
}

// LookupRoom scans the indices up to its limit and matches by the room itself rather than by the
// handle, so with b at index 3 a limit of 2 gives -1.
TEST(RoomLookup, FindsTheRecordHoldingTheSameObject) {
    std::unique_ptr<CMsChatPr> control(CMsChatPr::Create(nullptr));
    ASSERT_TRUE(control);
    CRoomCollection rooms = control->RoomCollection();
    CRoomObject a = rooms.AddRoom(CVariant::Long(1), CVariant::String("#a2"));
    CRoomObject b = rooms.AddRoom(CVariant::Long(1), CVariant::String("#b3"));
    // Tabs 0 and 1 have no record; 2 holds a, 3 holds b.
    std::vector<const CRoomObject*> records = {nullptr, nullptr, &a, &b};
    // Indices past the end give null, the same as a tab without a record.
    auto at = [&](int i) { return i < static_cast<int>(records.size()) ? records[i] : nullptr; };
    EXPECT_EQ(LookupRoom(b, 3, at), 3);
    EXPECT_EQ(LookupRoom(CRoomObject(b), 3, at), 3); // same room, another handle
    EXPECT_EQ(LookupRoom(b, 2, at), -1);             // beyond the last tab
    EXPECT_EQ(LookupRoom(CRoomObject(), 3, at), -1);
    CRoomObject other = rooms.AddRoom(CVariant::Long(1), CVariant::String("#c4"));
    EXPECT_EQ(LookupRoom(other, 3, at), -1);
    EXPECT_EQ(rooms.Find(CVariant::String("#a2")), a);
    // After removal, old handles throw, a second removal of the same name throws, and two rooms
    // remain.
    rooms.RemoveRoom(CVariant::String("#a2"));
    EXPECT_THROW(a.RoomState(), CDispatchException);
    EXPECT_THROW(rooms.RemoveRoom(CVariant::String("#a2")), CDispatchException);
    EXPECT_EQ(rooms.Count(), 2);
}

TEST(MsChatPr, CannotBeCreatedWithImpossibleOptions) {
    CControlOptions options;
    // A burst of 0 is refused: Create returns null instead of a control.
    options.floodBurst = 0;
    EXPECT_EQ(CMsChatPr::Create(nullptr, options), nullptr);
}

TEST(MsChatPr, RoomHandlesOutliveTheControl) {
    CRoomObject room;
    {
        std::unique_ptr<CMsChatPr> control(CMsChatPr::Create(nullptr));
        room = control->RoomCollection().AddRoom(CVariant::Long(1), CVariant::String("#a2"));
        EXPECT_EQ(room.RoomState(), 0);
    }
    // The handle outlives the control, but any use of it then throws.
    EXPECT_THROW(room.RoomState(), CDispatchException);
}

} // namespace

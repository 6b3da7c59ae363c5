#include "database/db.h"

#include <kavel/sequence/holder.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A holder that depends on the run's database and is asked to own one takes a deep copy.
TEST(Db, HolderDeepCopyIsIndependent) {
    Db<DnaText> db;
    appendValue(db.text, kavel::String<char>("ACGU"));
    appendValue(db.ids, kavel::String<char>("first"));
    db.minLength = 4;
    db.maxLength = 4;
    db.avgLength = 4;
    db.errors = 3;
    kavel::Holder<Db<DnaText>> holder;
    kavel::setValue(holder, db);
    kavel::create(holder);
    Db<DnaText> &copy = kavel::value(holder);
    ASSERT_NE(&copy, &db);
    appendValue(db.text, kavel::String<char>("T"));
    appendValue(db.ids, kavel::String<char>("second"));
    ASSERT_EQ(entryCount(copy), 1u);
    EXPECT_EQ(entryLength(copy, 0), 4u);
    EXPECT_EQ(kavel::ordValue(copy.text[0][3]), 3);
    auto const name = copy.ids[0];
    EXPECT_EQ(std::string(name.begin(), name.end()), "first");
    EXPECT_EQ(copy.minLength + copy.maxLength + copy.avgLength + copy.errors, 15u);
}

} // namespace

/*
 * Takes kavel::Holder through its three states: EMPTY, OWNER of an object, and DEPENDENT on an
 * object that lives elsewhere. A table test applies each action to each start state and uses the
 * live count of CountedValue to tell what the holder freed, kept or copied. The later tests hold a
 * string set instead, whose own heap blocks show whether a copy is deep. The helpers acgt() and
 * strings() build such a set and turn it into plain strings for comparison.
 */
#include <kavel/sequence/holder.h>
#include <kavel/sequence/string_set.h>

#include "sequence/counted_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CountedHolder = kavel::Holder<CountedValue>;
using State = CountedHolder::State;
using Text = kavel::StringSet<kavel::String<char>>;
using TextHolder = kavel::Holder<Text>;

// For the three assignments the name gives the state of the source holder, not that of the target.
enum class Action { CLEAR, CREATE, DEPEND, ASSIGN_FROM_OWNER, ASSIGN_FROM_DEPENDENT, ASSIGN_FROM_EMPTY };

// Brings a fresh holder into a state; a DEPENDENT one depends on shared.
void enter(CountedHolder &holder, State state, CountedValue &shared) {
    // EMPTY needs no branch, as a fresh holder already is empty. Calling value() on an empty
    // holder creates its object, so the write of 11 is what makes it an OWNER.
    if (state == CountedHolder::OWNER)
        kavel::value(holder).value = 11;
    else if (state == CountedHolder::DEPENDENT)
        kavel::setValue(holder, shared);
}

// Each row gets its own objects in an inner scope, so that the live count can be checked both
// while the holders exist and after they are gone.
TEST(Holder, StateTransitions) {
    using H = CountedHolder;
    struct Case {
        State start;
        Action action;
        State end;
    };
    // Rows of the lifecycle: every start state under every action.
    std::vector<Case> const cases = {
        {H::EMPTY, Action::CLEAR, H::EMPTY},
        {H::EMPTY, Action::CREATE, H::OWNER},
        {H::EMPTY, Action::DEPEND, H::DEPENDENT},
        {H::EMPTY, Action::ASSIGN_FROM_OWNER, H::OWNER},
        {H::EMPTY, Action::ASSIGN_FROM_DEPENDENT, H::DEPENDENT},
        {H::EMPTY, Action::ASSIGN_FROM_EMPTY, H::EMPTY},
        {H::OWNER, Action::CLEAR, H::EMPTY},
        {H::OWNER, Action::CREATE, H::OWNER},
        {H::OWNER, Action::DEPEND, H::DEPENDENT},
        {H::OWNER, Action::ASSIGN_FROM_OWNER, H::OWNER},
        {H::OWNER, Action::ASSIGN_FROM_DEPENDENT, H::DEPENDENT},
        {H::OWNER, Action::ASSIGN_FROM_EMPTY, H::EMPTY},
        {H::DEPENDENT, Action::CLEAR, H::EMPTY},
        {H::DEPENDENT, Action::CREATE, H::OWNER},
        {H::DEPENDENT, Action::DEPEND, H::DEPENDENT},
        {H::DEPENDENT, Action::ASSIGN_FROM_OWNER, H::DEPENDENT},
        {H::DEPENDENT, Action::ASSIGN_FROM_DEPENDENT, H::DEPENDENT},
        {H::DEPENDENT, Action::ASSIGN_FROM_EMPTY, H::EMPTY},
    };
    for (Case const &c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", action " << static_cast<int>(c.action));
        {
            // Declared before the holders and so destroyed after them: a dependent holder must not
            // outlive the object it points to. These two are the constant 2 in the live count
            // below.
            CountedValue shared(7);
            CountedValue other(8);
            CountedHolder holder;
            enter(holder, c.start, shared);
            CountedHolder source;
            switch (c.action) {
            case Action::CLEAR:
                kavel::clear(holder);
                break;
            case Action::CREATE:
                kavel::create(holder);
                break;
            case Action::DEPEND:
                kavel::setValue(holder, other);
                break;
            case Action::ASSIGN_FROM_OWNER:
                // This turns source into an owner. The 9 differs from 7, 8 and 11, so its arrival
                // in the target can be recognised.
                kavel::value(source).value = 9;
                kavel::assign(holder, source);
                break;
            case Action::ASSIGN_FROM_DEPENDENT:
                kavel::setValue(source, other);
                kavel::assign(holder, source);
                break;
            case Action::ASSIGN_FROM_EMPTY:
                kavel::assign(holder, source);
                break;
            }
            EXPECT_EQ(holder.state(), c.end);
            // Only owned objects live besides the two local ones: whatever the holder gave up was freed.
            long const owned = (holder.state() == H::OWNER) + (source.state() == H::OWNER);
            // Example: OWNER under ASSIGN_FROM_OWNER ends with two owners, so 4 objects live;
            // OWNER under CLEAR ends with none, so 2.
            EXPECT_EQ(CountedValue::live, 2 + owned);
            EXPECT_EQ(holder._data() == nullptr, c.end == H::EMPTY);
            // A dependent holder takes an owner's value by writing through its pointer, which
            // turns the 7 into 9. CREATE on a dependent holder copies instead, and shared keeps
            // its 7.
            EXPECT_EQ(shared.value, c.start == H::DEPENDENT && c.action == Action::ASSIGN_FROM_OWNER ? 9 : 7)
                << "only an assignment from an owner reaches the shared object";
            // A holder that started out dependent on shared must be redirected to other, not write
            // into it.
            if (c.action == Action::DEPEND || c.action == Action::ASSIGN_FROM_DEPENDENT) {
                EXPECT_EQ(holder._data(), &other);
            }
            // The value arrives but the object does not: two holders owning one object would
            // destroy it twice.
            if (c.action == Action::ASSIGN_FROM_OWNER) {
                EXPECT_NE(holder._data(), source._data());
                EXPECT_EQ(holder._data()->value, 9);
            }
        }
        // The counter is static, so an object leaked in one row would also upset the counts of the
        // following rows.
        EXPECT_EQ(CountedValue::live, 0);
    }
}

Text acgt() {
    Text text;
    kavel::appendValue(text, "ACG");
    kavel::appendValue(text, "T");
    return text;
}

// Copies each string out, so that the result stays valid when the set changes later.
std::vector<std::string> strings(Text const &text) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < kavel::length(text); ++i)
        result.emplace_back(text[i].begin(), text[i].end());
    return result;
}

TEST(Holder, DependentTextSurvivesClearAndCopiesOnCreate) {
    Text shared = acgt();
    TextHolder holder;
    kavel::setValue(holder, shared);
    // Clearing a dependent holder drops the pointer and leaves the text alone.
    kavel::clear(holder);
    EXPECT_EQ(strings(shared), (std::vector<std::string>{"ACG", "T"}));

    kavel::setValue(holder, shared);
    // The holder goes from DEPENDENT to OWNER and takes a copy of shared with it.
    kavel::create(holder);
    EXPECT_EQ(holder.state(), TextHolder::OWNER);
    EXPECT_EQ(strings(kavel::value(holder)), strings(shared));
    // Two kinds of change, a new string and an overwritten symbol, so that a limits table or a
    // concatenation still shared with the original would show.
    kavel::appendValue(kavel::value(holder), "GG");
    kavel::value(holder).concat[0] = 'X';
    EXPECT_EQ(strings(shared), (std::vector<std::string>{"ACG", "T"}));
}

TEST(Holder, ReadingAnEmptyHolderCreatesADefaultObject) {
    TextHolder holder;
    EXPECT_EQ(kavel::length(kavel::value(holder)), 0u);
    EXPECT_EQ(holder.state(), TextHolder::OWNER);

    // Even a const holder creates its object on reading, so its state changes behind the const.
    TextHolder const readOnly;
    EXPECT_EQ(kavel::length(kavel::value(readOnly)), 0u);
    EXPECT_EQ(readOnly.state(), TextHolder::OWNER);
}

TEST(Holder, CopiesShareDependentsAndDeepCopyOwners) {
    Text shared = acgt();
    TextHolder dependent;
    // Copying this holder copies the pointer, hence the check for the address of shared below.
    kavel::setValue(dependent, shared);
    TextHolder const copyOfDependent(dependent);
    EXPECT_EQ(copyOfDependent.state(), TextHolder::DEPENDENT);
    EXPECT_EQ(copyOfDependent._data(), &shared);

    TextHolder owner;
    kavel::value(owner) = shared;
    TextHolder copyOfOwner(owner);
    EXPECT_EQ(copyOfOwner.state(), TextHolder::OWNER);
    EXPECT_NE(copyOfOwner._data(), owner._data());
    EXPECT_EQ(strings(kavel::value(copyOfOwner)), strings(shared));

    // Assigning from an owner into a dependent holder changes the object it depends on.
    kavel::appendValue(kavel::value(owner), "NN");
    // Makes the former owner dependent on shared. Without this step the next assignment would
    // change a private copy and leave shared as it was.
    copyOfOwner = dependent;
    kavel::assign(copyOfOwner, owner);
    EXPECT_EQ(copyOfOwner.state(), TextHolder::DEPENDENT);
    EXPECT_EQ(strings(shared), (std::vector<std::string>{"ACG", "T", "NN"}));
}

// A deep copy follows the copy rule of sequences: no more capacity than the source.
TEST(Holder, DeepCopyCapacities) {
    // limits counts the entries of the limits table, which is one more than the number of strings.
    struct Case {
        std::size_t limits, limitsCapacity, copyCapacity;
    };
    // The copy gets the smaller of the generous capacity and the source's: 5 entries give min(32,
    // 32) = 32, and 40 entries give min(60, 1000) = 60.
    for (Case c : {Case{5, 32, 32}, Case{40, 1000, 60}}) {
        TextHolder holder;
        Text &text = kavel::value(holder);
        // Reserved before the resize, which then finds enough room and keeps this capacity. For 39
        // strings the table has 40 entries in a block of 1000.
        kavel::reserve(text.limits, c.limitsCapacity, kavel::Exact());
        kavel::resize(text, c.limits - 1);
        TextHolder const copy(holder);
        EXPECT_EQ(kavel::capacity(kavel::value(copy).limits), c.copyCapacity) << c.limits;
        EXPECT_EQ(kavel::length(kavel::value(copy).limits), c.limits);
    }
}

} // namespace

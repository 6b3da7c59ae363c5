/*
 * Checks that a ToolDoc starts empty, copies its entries deeply and can take over copies of
 * another document's entries. The tests build documents with the add functions and turn the entry
 * list into text with describe, so that kinds, order and contents are compared in one string.
 * ForeignEntry supplies an entry of an unknown kind, which copying must drop.
 */
#include "arg_parse/printing.h"

#include <kavel/arg_parse/tool_doc.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>

namespace {

using kavel::ToolDoc;
using kavel::ToolDocEntry_;
using kavel_test::toStd;

// An entry of a kind no consumer knows: skipped by copies and printers.
class ForeignEntry : public ToolDocEntry_ {
public:
    // Must stay outside the codes describe switches on, which are 0 to 3 in the expected strings
    // below.
    std::int32_t getType() const override { return 7; }
};

// One line per entry: its type code and its texts.
std::string describe(ToolDoc const &doc) {
    std::string result;
    for (ToolDocEntry_ const *entry : doc.entries) {
        result += std::to_string(entry->getType());
        // The type code alone selects the cast, so an entry must report the code of its real
        // class. A code without a case, such as 7, yields a line with just the number.
        switch (entry->getType()) {
        case ToolDocEntry_::SECTION:
        case ToolDocEntry_::SUBSECTION:
            result += " " + toStd(static_cast<kavel::ToolDocSection_ const *>(entry)->title);
            break;
        case ToolDocEntry_::LINE: {
            auto const *line = static_cast<kavel::ToolDocLine_ const *>(entry);
            result += " " + toStd(line->text) + (line->isParagraph ? " (paragraph)" : "");
            break;
        }
        case ToolDocEntry_::LIST_ITEM: {
            auto const *item = static_cast<kavel::ToolDocListItem_ const *>(entry);
            result += " " + toStd(item->term) + " = " + toStd(item->description);
            break;
        }
        }
        result += "\n";
    }
    return result;
}

static_assert(!std::is_copy_assignable_v<ToolDoc>, "a document is copied only by construction");

TEST(ToolDoc, NewDocumentIsEmpty) {
    ToolDoc const doc;
    EXPECT_EQ(doc.manSection, 1u);
    EXPECT_EQ(length(doc.entries), 0u);
    // Joining the fields lets one comparison show that all three are empty.
    EXPECT_EQ(toStd(doc.name) + toStd(doc.version) + toStd(doc.manTitle), "");
}

TEST(ToolDoc, CopyIsDeepAndSkipsForeignEntries) {
    // Allocated with new so that the source can be destroyed while the copy is still in use.
    auto *source = new ToolDoc;
    assign(source->name, "join");
    assign(source->shortDescription, "Orvan Join");
    assign(source->date, "today");
    assign(source->version, "0.2");
    assign(source->manTitle, "Manual");
    assign(source->category, "Databases");
    source->manSection = 8;
    kavel::addSection(*source, "Options");
    kavel::addSubSection(*source, std::string("More"));
    // Placed in the middle, so the entries behind it move up by one in the copy: the text goes
    // from index 3 to index 2.
    appendValue(source->entries, new ForeignEntry);
    kavel::addText(*source, "text", true);
    kavel::addListItem(*source, "-t", std::string("threads"));

    ToolDoc const copy(*source);
    std::string const expected = "1 Options\n0 More\n2 text (paragraph)\n3 -t = threads\n";
    EXPECT_EQ(describe(copy), expected);
    // Compares every pair, because the dropped entry means equal indexes no longer refer to the
    // same entry. A shared pointer anywhere would fail here.
    for (std::size_t i = 0; i < length(copy.entries); ++i)
        for (std::size_t j = 0; j < length(source->entries); ++j)
            EXPECT_NE(copy.entries[i], source->entries[j]);
    delete source;

    // The copy owns what it holds.
    EXPECT_EQ(describe(copy), expected);
    // The separators reveal a value that ended up in the wrong field.
    EXPECT_EQ(toStd(copy.name) + "|" + toStd(copy.shortDescription) + "|" + toStd(copy.date) + "|" +
                  toStd(copy.version) + "|" + toStd(copy.manTitle) + "|" + toStd(copy.category),
              "join|Orvan Join|today|0.2|Manual|Databases");
    // 8 differs from the default of 1, so a section number left uncopied would be noticed.
    EXPECT_EQ(copy.manSection, 8u);
}

TEST(ToolDoc, AppendAddsCopiesBehindTheTargetsEntries) {
    ToolDoc target;
    assign(target.name, "target");
    kavel::addText(target, "first", false);
    ToolDoc source;
    assign(source.name, "source");
    kavel::addSection(source, "Extra");
    kavel::addText(source, "second", false);

    kavel::append(target, source);
    EXPECT_EQ(describe(target), "2 first\n1 Extra\n2 second\n");
    EXPECT_EQ(toStd(target.name), "target");
    // The target already held one entry, so the source's entry 0 has its copy at index 1.
    EXPECT_NE(target.entries[1], source.entries[0]);

    kavel::clearEntries(target);
    EXPECT_EQ(length(target.entries), 0u);
    // The source is read after the target was cleared, which shows that its entries do not depend
    // on the target's.
    EXPECT_EQ(describe(source), "1 Extra\n2 second\n");
}

} // namespace

#ifndef KAVEL_ARG_PARSE_TOOL_DOC_H
#define KAVEL_ARG_PARSE_TOOL_DOC_H

// A tool's help document: header texts and an ordered list of entries (sections, subsections, text lines,
// term/description list items) that printers turn into terminal text, a man page or HTML.

#include <kavel/arg_parse/help_text.h>
#include <kavel/sequence/string_base.h>
#include <kavel/system/ostream_write.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace kavel {

using ToolDocText_ = String<char>;

// Consumers dispatch on getType(), never on the class; codes other than these are skipped everywhere.
class ToolDocEntry_ {
public:
    enum Type : std::int32_t { SUBSECTION = 0, SECTION = 1, LINE = 2, LIST_ITEM = 3 };

    virtual ~ToolDocEntry_() = default;
    virtual std::int32_t getType() const = 0;
};

class ToolDocSection_ : public ToolDocEntry_ {
public:
    ToolDocText_ title;

    template <typename TText>
    explicit ToolDocSection_(TText const &title_) {
        assign(title, title_);
    }
    std::int32_t getType() const override { return SECTION; }
};

// A section one heading level lower.
class ToolDocSubSection_ : public ToolDocSection_ {
public:
    using ToolDocSection_::ToolDocSection_;
    std::int32_t getType() const override { return SUBSECTION; }
};

class ToolDocLine_ : public ToolDocEntry_ {
public:
    ToolDocText_ text;
    bool isParagraph; // ends a paragraph; false continues the current block

    template <typename TText>
    ToolDocLine_(TText const &text_, bool isParagraph_) : isParagraph(isParagraph_) {
        assign(text, text_);
    }
    std::int32_t getType() const override { return LINE; }
};

class ToolDocListItem_ : public ToolDocEntry_ {
public:
    ToolDocText_ term;
    ToolDocText_ description;

    template <typename TTerm, typename TDescription>
    ToolDocListItem_(TTerm const &term_, TDescription const &description_) {
        assign(term, term_);
        assign(description, description_);
    }
    std::int32_t getType() const override { return LIST_ITEM; }
};

class ToolDoc;
inline void append(ToolDoc &target, ToolDoc const &source);
inline void clearEntries(ToolDoc &me);

// Owns its entries. A copy gets its own copies of the entries; assignment is not offered.
class ToolDoc {
public:
    ToolDocText_ name;
    ToolDocText_ shortDescription;
    ToolDocText_ date;
    ToolDocText_ version;
    ToolDocText_ manTitle;
    ToolDocText_ category;
    std::uint32_t manSection = 1;
    String<ToolDocEntry_ *> entries;

    ToolDoc() = default;

    ToolDoc(ToolDoc const &other)
        : name(other.name), shortDescription(other.shortDescription), date(other.date),
          version(other.version), manTitle(other.manTitle), category(other.category),
          manSection(other.manSection) {
        append(*this, other);
    }

    ToolDoc &operator=(ToolDoc const &) = delete;

    ~ToolDoc() { clearEntries(*this); }
};

// Deletes every entry; the header texts stay.
inline void clearEntries(ToolDoc &me) {
    for (ToolDocEntry_ *entry : me.entries)
        delete entry;
    clear(me.entries);
}

// Entries are appended in output order; texts may be standard or library strings.
template <typename TText>
void addSection(ToolDoc &me, TText const &title) {
    appendValue(me.entries, new ToolDocSection_(title));
}

template <typename TText>
void addSubSection(ToolDoc &me, TText const &title) {
    appendValue(me.entries, new ToolDocSubSection_(title));
}

template <typename TText>
void addText(ToolDoc &me, TText const &text, bool isParagraph) {
    appendValue(me.entries, new ToolDocLine_(text, isParagraph));
}

template <typename TTerm, typename TDescription>
void addListItem(ToolDoc &me, TTerm const &term, TDescription const &description) {
    appendValue(me.entries, new ToolDocListItem_(term, description));
}

// Appends a copy of each of the source's entries, in order; the target's other fields stay as they are.
inline void append(ToolDoc &target, ToolDoc const &source) {
    for (ToolDocEntry_ const *entry : source.entries) {
        switch (entry->getType()) {
        case ToolDocEntry_::SECTION:
            addSection(target, static_cast<ToolDocSection_ const *>(entry)->title);
            break;
        case ToolDocEntry_::SUBSECTION:
            addSubSection(target, static_cast<ToolDocSection_ const *>(entry)->title);
            break;
        case ToolDocEntry_::LINE: {
            auto const *line = static_cast<ToolDocLine_ const *>(entry);
            addText(target, line->text, line->isParagraph);
            break;
        }
        case ToolDocEntry_::LIST_ITEM: {
            auto const *item = static_cast<ToolDocListItem_ const *>(entry);
            addListItem(target, item->term, item->description);
            break;
        }
        }
    }
}

// Texts go out one character at a time; write results are not looked at.
template <typename TText>
void _writeChars(std::ostream &stream, TText const &text) {
    for (char const *p = _textBegin(text); p != _textEnd(text); ++p)
        _streamWriteCharImplIOStream(stream, *p);
}

// Printers are local objects of the help functions and are never deleted through this root.
class ToolDocPrinter_ {
public:
    virtual void print(std::ostream &stream, ToolDoc const &doc) = 0;

protected:
    ToolDocPrinter_() = default;
    ToolDocPrinter_(ToolDocPrinter_ const &) = default;
    ToolDocPrinter_ &operator=(ToolDocPrinter_ const &) = default;
    ~ToolDocPrinter_() = default;
};

} // namespace kavel

#endif

#ifndef KAVEL_TESTS_SUPPORT_RANDOM_DATABASE_H
#define KAVEL_TESTS_SUPPORT_RANDOM_DATABASE_H

// Small random databases for the join tests: clusters of near-copies (so that every error bound
// finds pairs), empty and very short entries, and the awkward symbols of each input type (lower
// case, U and other letters for dna; commas, zero bytes and bytes >= 0x80 for geo).

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace support {

enum class Alphabet { Dna, Geo };

inline char const *inputTypeName(Alphabet alphabet) {
    return alphabet == Alphabet::Dna ? "dna" : "geo";
}

// One database record as it stands in the file: name and raw sequence bytes.
struct DbEntry {
    std::string name;
    std::string sequence;
};

struct RandomDatabaseShape {
    std::size_t entries = 40;
    std::size_t maxLength = 30;
    unsigned maxEdits = 4; // edits between a cluster's base and each near-copy
};

// Cuts every entry to at most maxLength symbols: near-copies may have grown past their base.
inline void cutEntries(std::vector<DbEntry> &entries, std::size_t maxLength) {
    for (DbEntry &entry : entries)
        entry.sequence.resize(std::min(entry.sequence.size(), maxLength));
}

inline std::size_t below(std::mt19937_64 &rng, std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(rng);
}

// Applies `edits` random substitutions, insertions and deletions with symbols from `symbol()`.
template <typename TSymbol>
std::string mutate(std::mt19937_64 &rng, std::string s, std::size_t edits, TSymbol symbol) {
    for (; edits > 0; --edits) {
        std::size_t const at = below(rng, s.size() + 1);
        switch (below(rng, 3)) {
        case 0:
            if (at < s.size())
                s[at] = symbol();
            break;
        case 1:
            s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), symbol());
            break;
        default:
            if (at < s.size())
                s.erase(at, 1);
        }
    }
    return s;
}

class RandomDatabase {
public:
    RandomDatabase(std::mt19937_64 &rng, Alphabet alphabet) : rng_(rng), alphabet_(alphabet) {}

    char symbol() {
        if (alphabet_ == Alphabet::Dna) {
            static char const common[] = "ACGT";
            static char const rare[] = "acgtuUNn*";
            return below(100) < 85 ? common[below(4)] : rare[below(sizeof rare - 1)];
        }
        static char const bytes[] = {'a', 'b', 'c', 'A', ',', ' ', '\x80', '\xc3', '\xff', '\0'};
        return bytes[below(sizeof bytes)];
    }

    std::string randomSequence(std::size_t length) {
        std::string s;
        for (std::size_t i = 0; i < length; ++i)
            s += symbol();
        return s;
    }

    std::string mutate(std::string s, unsigned edits) {
        return support::mutate(rng_, std::move(s), edits, [this] { return symbol(); });
    }

    std::vector<DbEntry> make(RandomDatabaseShape const &shape) {
        std::vector<std::string> sequences;
        while (sequences.size() < shape.entries) {
            unsigned const kind = static_cast<unsigned>(below(100));
            if (kind < 15) {
                sequences.push_back(randomSequence(below(4)));
            } else if (kind < 75) {
                std::string const base = randomSequence(below(shape.maxLength + 1));
                sequences.push_back(base);
                for (std::size_t copies = 1 + below(4); copies > 0; --copies)
                    sequences.push_back(mutate(base, static_cast<unsigned>(below(shape.maxEdits + 1))));
            } else {
                sequences.push_back(randomSequence(below(shape.maxLength + 1)));
            }
        }
        sequences.resize(shape.entries);
        std::shuffle(sequences.begin(), sequences.end(), rng_);

        std::vector<DbEntry> entries;
        for (std::size_t i = 0; i < sequences.size(); ++i) {
            // Names are unique; some carry a ':' or bytes >= 0x80, which the result file keeps as they are.
            static char const *const prefixes[] = {"", "", "", "x:y ", "\xc3\xa9"};
            entries.push_back({prefixes[below(5)] + std::string("e") + std::to_string(i), sequences[i]});
        }
        return entries;
    }

private:
    std::size_t below(std::size_t bound) { return support::below(rng_, bound); }

    std::mt19937_64 &rng_;
    Alphabet alphabet_;
};

// Clusters of near-copies of short random bases, at least `entries` entries named e0, e1, ...: each copy
// has up to maxEdits edits from its cluster's base and at most maxLength symbols from `symbol()`.
template <typename TSymbol>
std::vector<DbEntry> nearCopies(std::mt19937_64 &rng, TSymbol symbol, std::size_t entries,
                                std::size_t maxLength, unsigned maxEdits) {
    std::vector<DbEntry> made;
    while (made.size() < entries) {
        std::string base;
        for (std::size_t n = below(rng, maxLength + 1); n > 0; --n)
            base += symbol();
        for (std::size_t copies = 1 + below(rng, 6); copies > 0; --copies) {
            std::string const copy = mutate(rng, base, below(rng, maxEdits + 1), symbol);
            if (copy.size() <= maxLength)
                made.push_back({"e" + std::to_string(made.size()), copy});
        }
    }
    return made;
}

// The database file: one "name,sequence" line per entry, each ended by `lineEnd`.
inline std::string databaseText(std::vector<DbEntry> const &entries, std::string const &lineEnd = "\n") {
    std::string text;
    for (DbEntry const &e : entries)
        text += e.name + "," + e.sequence + lineEnd;
    return text;
}

} // namespace support

#endif

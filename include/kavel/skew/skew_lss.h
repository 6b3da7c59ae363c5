#ifndef KAVEL_SKEW_SKEW_LSS_H
#define KAVEL_SKEW_SKEW_LSS_H

// In-memory suffix sorting by prefix doubling (Larsson and Sadakane): suffixes in groups of equal
// prefixes of length h are refined by a ternary-split quicksort on the group numbers of the suffixes h
// positions further on, h doubling each round. It needs only the two int arrays of n + 1 cells it is
// given, which is why the reduced sequences of a modulus-7 level are sorted here while they are small
// enough (their names fit in an int and the arrays in memory).
//
// Layout during the sort:
//   V[i]  the group number of suffix i: the index in I of the last cell of its group;
//   I     suffix numbers grouped by prefix; a sorted group is a negative cell: -1 for one suffix, or the
//         negated length of a run of consecutive sorted groups in the run's first cell (the others are
//         skipped and hold stale values).
// Suffix n is the empty suffix; x[n] is the terminator 0, below every symbol.

#include <algorithm>
#include <climits>

namespace kavel {

template <typename TValue>
struct ContextLss_;

template <>
struct ContextLss_<int> {
    int *I = nullptr; // becomes the suffix array
    int *V = nullptr; // the input; group numbers during the sort, the inverse suffix array at the end
    int r = 0;        // input symbols combined into one by transform
    int h = 0;        // every group is sorted on its first h symbols

    // Sorts the suffixes of x[0, n), all symbols in [l, k - 1] with 0 < k - l < 2^31 - 1 (so that the
    // alphabet size transform answers fits in an int); x and p hold n + 1 cells. Afterwards p is the
    // suffix array including the empty suffix (p[0] = n) and x[i] the rank of suffix i.
    void suffix_sort(int *x, int *p, int n, int k, int l) {
        V = x;
        I = p;
        if (n >= k - l) {
            _bucketSort(x, p, n, transform(x, p, n, k, l, n));
        } else {
            transform(x, p, n, k, l, INT_MAX);
            for (int i = 0; i <= n; ++i)
                I[i] = i;
            h = 0;
            sort_split(I, n + 1);
        }
        h = r;

        while (I[0] >= -n) {
            int *pi = I;
            int sl = 0; // negated length of the sorted groups since the last unsorted one
            do {
                int const s = *pi;
                if (s < 0) {
                    pi -= s;
                    sl += s;
                } else {
                    if (sl != 0) {
                        *(pi + sl) = sl;
                        sl = 0;
                    }
                    int *const pk = I + V[s] + 1;
                    sort_split(pi, static_cast<int>(pk - pi));
                    pi = pk;
                }
            } while (pi <= I + n);
            if (sl != 0)
                *(pi + sl) = sl;
            h = 2 * h;
        }

        for (int i = 0; i <= n; ++i)
            I[V[i]] = i;
    }

    // Rewrites x[0, n) so that x[i] stands for the r symbols from i on (terminators past the end), which
    // keeps the suffix order; x[n] becomes 0. r is as large as the chunks fit below 2^31 and their largest
    // value stays within q. When that value is at most n the chunks are renumbered 1, 2, ... in order,
    // using p[0, q] as scratch. Returns the size of the new alphabet.
    int transform(int *x, int *p, int n, int k, int l, int q) {
        int s = 0; // bits per input symbol
        for (int i = k - l; i != 0; i >>= 1)
            ++s;
        int const e = INT_MAX >> s; // a chunk value above e would overflow when shifted by s
        int b = 0;                  // the chunk at position 0
        int d = 0;                  // the largest possible chunk value
        int c = 0;
        for (r = 0; r < n && d <= e && (c = (d << s) | (k - l)) <= q; ++r) {
            b = (b << s) | (x[r] - l + 1);
            d = c;
        }
        // Masks off the oldest symbol of a chunk. An empty input combines no symbol at all.
        int const m = r > 0 ? (1 << (r - 1) * s) - 1 : 0;
        x[n] = l - 1; // enters chunks as 0

        int j;
        if (d <= n) {
            std::fill(p, p + d + 1, 0);
            _forEachChunk(x, n, l, s, m, b, [p](int, int chunk) { p[chunk] = 1; });
            j = 1;
            for (int i = 0; i <= d; ++i)
                if (p[i] != 0)
                    p[i] = j++;
            _forEachChunk(x, n, l, s, m, b, [x, p](int i, int chunk) { x[i] = p[chunk]; });
        } else {
            _forEachChunk(x, n, l, s, m, b, [x](int i, int chunk) { x[i] = chunk; });
            j = d + 1;
        }
        x[n] = 0;
        return j;
    }

    // Sorts the n suffix numbers of one unsorted group p[0, n) by their keys V[p[i] + h], splits them into
    // groups of equal keys and numbers those; groups of one are marked sorted.
    void sort_split(int *p, int n) {
        while (n >= 7) {
            int const v = _choosePivot(p, n);
            // Split-end partition: keys equal to v gather at both ends, smaller ones after the left end,
            // larger ones before the right end.
            int *pa = p;
            int *pb = p;
            int *pc = p + n - 1;
            int *pd = p + n - 1;
            while (true) {
                int f;
                while (pb <= pc && (f = _key(pb)) <= v) {
                    if (f == v)
                        std::iter_swap(pa++, pb);
                    ++pb;
                }
                while (pc >= pb && (f = _key(pc)) >= v) {
                    if (f == v)
                        std::iter_swap(pc, pd--);
                    --pc;
                }
                if (pb > pc)
                    break;
                std::iter_swap(pb++, pc--);
            }
            // Move the equal keys to the middle.
            int *const pn = p + n;
            int s = static_cast<int>(std::min(pa - p, pb - pa));
            std::swap_ranges(p, p + s, pb - s);
            s = static_cast<int>(std::min(pd - pc, pn - pd - 1));
            std::swap_ranges(pb, pb + s, pn - s);

            s = static_cast<int>(pb - pa);           // smaller keys
            int const t = static_cast<int>(pd - pc); // larger keys
            if (s > 0)
                sort_split(p, s);
            _updateGroup(p + s, p + n - t - 1);
            p += n - t;
            n = t;
        }
        _selectSortSplit(p, n);
    }

    int _key(int const *p) const { return V[*p + h]; }

    // The n + 1 suffixes by their first transformed symbol, one list per bucket (x[i] is the next
    // suffix of i's list), then laid out in I by descending bucket from the end.
    void _bucketSort(int *x, int *p, int n, int buckets) {
        std::fill(p, p + buckets, -1);
        for (int i = 0; i <= n; ++i) {
            int const c = x[i];
            x[i] = p[c];
            p[c] = i;
        }
        int i = n;
        for (int bucket = buckets - 1; bucket >= 0; --bucket) {
            int c = p[bucket];
            int d = x[c];
            int const g = i;
            x[c] = g;
            if (d < 0) {
                p[i--] = -1;
                continue;
            }
            p[i--] = c;
            do {
                c = d;
                d = x[c];
                x[c] = g;
                p[i--] = c;
            } while (d >= 0);
        }
    }

    // Calls f(i, chunk at i) for i = 0 .. n - 1 in order, shifting in one input symbol per step and
    // terminators after the end. f may overwrite x[i]: only cells behind i are read later.
    template <typename TFunction>
    void _forEachChunk(int const *x, int n, int l, int s, int m, int b, TFunction f) const {
        int c = b;
        int i = 0;
        for (; i <= n - r; ++i) {
            f(i, c);
            c = ((c & m) << s) | (x[i + r] - l + 1);
        }
        for (; i < n; ++i) {
            f(i, c);
            c = (c & m) << s;
        }
    }

    static int _median(int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

    // Pivot key: the middle one for 7, the median of three up to 40, the median of three medians above.
    int _choosePivot(int const *p, int n) const {
        int const *pm = p + (n >> 1);
        if (n == 7)
            return _key(pm);
        int const *pl = p;
        int const *pn = p + n - 1;
        if (n <= 40)
            return _median(_key(pl), _key(pm), _key(pn));
        int const t = n >> 3;
        return _median(_median(_key(pl), _key(pl + t), _key(pl + 2 * t)),
                       _median(_key(pm - t), _key(pm), _key(pm + t)),
                       _median(_key(pn - 2 * t), _key(pn - t), _key(pn)));
    }

    // Fewer than 7 suffixes: pick out the group of the smallest key, then the next.
    void _selectSortSplit(int *p, int n) {
        int *pa = p;
        int *const pn = p + n - 1;
        while (pa < pn) {
            int f = _key(pa);
            int *pb = pa + 1;
            for (int *pi = pa + 1; pi <= pn; ++pi) {
                int const v = _key(pi);
                if (v < f) {
                    f = v;
                    std::iter_swap(pi, pa);
                    pb = pa + 1;
                } else if (v == f) {
                    std::iter_swap(pi, pb++);
                }
            }
            _updateGroup(pa, pb - 1);
            pa = pb;
        }
        if (pa == pn) {
            V[*pa] = static_cast<int>(pa - I);
            *pa = -1;
        }
    }

    // The suffixes in cells pl to pm form one group, numbered by pm's index in I.
    void _updateGroup(int *pl, int *pm) {
        int const g = static_cast<int>(pm - I);
        V[*pl] = g;
        if (pl == pm) {
            *pl = -1;
            return;
        }
        do
            V[*++pl] = g;
        while (pl < pm);
    }
};

} // namespace kavel

#endif

// Byte-level JSON reading and writing for ordered_json. Same grammar, number
// typing and key order as nlohmann's parser and serializer, several times faster:
// whole runs of plain characters are copied at once instead of byte by byte.
#include "model/JsonCoding.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <locale.h>
#include <unordered_map>

namespace kestrune::json {

namespace {

using object_t = ordered_json::object_t;
using array_t = ordered_json::array_t;

// A cursor over bytes the caller keeps alive: p moves forward through the input and end marks its
// limit. document() drives the other methods, and the reading methods return false on bad input
// with p left at or near the byte that stopped them, which parse() then reports.
struct Parser {
    const unsigned char* p;
    const unsigned char* end;
    // Tells the nesting limit apart from a syntax error, as both make value() return false.
    bool tooDeep = false;

    // Skips blanks and tells whether a byte is left; callers must see true before they look at *p.
    bool ws()
    {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
        return p < end;
    }

    static int hex(unsigned char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool hex4(unsigned& out)
    {
        if (end - p < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex(p[i]);
            if (h < 0)
                return false;
            out = out << 4 | unsigned(h);
        }
        p += 4;
        return true;
    }

    // Splits a code point into groups of six bits behind a lead byte: U+20AC becomes E2 82 AC. It
    // does no check for surrogates, which string() has refused or combined before the call.
    static void putUtf8(std::string& s, unsigned cp)
    {
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | cp >> 6);
            s += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += char(0xE0 | cp >> 12);
            s += char(0x80 | (cp >> 6 & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xF0 | cp >> 18);
            s += char(0x80 | (cp >> 12 & 0x3F));
            s += char(0x80 | (cp >> 6 & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
    }

    // Length of the well-formed UTF-8 sequence at p (RFC 3629), 0 when ill-formed.
    size_t utf8Length() const
    {
        // Tests the bound before reading, so a sequence cut off by the end of the input counts as
        // ill-formed.
        auto in = [&](size_t i, unsigned lo, unsigned hi) {
            return p + i < end && p[i] >= lo && p[i] <= hi;
        };
        const unsigned c = *p;
        if (c >= 0xC2 && c <= 0xDF)
            return in(1, 0x80, 0xBF) ? 2 : 0;
        // After E0 the second byte starts at A0, since lower values would encode in three bytes
        // what fits in two; the F0 case below does the same for four bytes.
        if (c == 0xE0)
            return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        // Stopping at 9F keeps out the surrogates U+D800 to U+DFFF.
        if (c == 0xED)
            return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xF0)
            return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3)
            return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        // F4 8F BF BF is U+10FFFF, the last code point, so a higher second byte is refused.
        if (c == 0xF4)
            return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        // Of the non-ASCII bytes, this catches stray continuation bytes 80 to BF, C0 and C1, which
        // could only start overlong forms, and F5 and above.
        return 0;
    }

    // p is just past the opening quote.
    bool string(std::string& out)
    {
        // document() passes the same key string for each member, and it may still hold the last
        // key.
        out.clear();
        for (;;) {
            const unsigned char* run = p;
            while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\')
                ++p;
            out.append(reinterpret_cast<const char*>(run), size_t(p - run));
            if (p >= end)
                return false;
            const unsigned char c = *p;
            if (c == '"') {
                ++p;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                const size_t n = utf8Length();
                if (n == 0)
                    return false;
                out.append(reinterpret_cast<const char*>(p), n);
                p += n;
                continue;
            }
            // A backslash escape.
            if (++p >= end)
                return false;
            switch (*p++) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp;
                if (!hex4(cp))
                    return false;
                // A low surrogate can't come first; a high one must be followed at once by an
                // escaped low one.
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    unsigned low;
                    if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
                        return false;
                    p += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    // Joins the pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                putUtf8(out, cp);
                break;
            }
            default:
                return false;
            }
        }
    }

    // Checks the grammar while moving p over the token, then picks the type: unsigned for a
    // non-negative integer, signed for a negative one, double for the rest. value() has made sure
    // that p is on a '-' or a digit.
    bool number(ordered_json& out)
    {
        const unsigned char* start = p;
        const bool negative = *p == '-';
        if (negative)
            ++p;
        auto digit = [&] { return p < end && *p >= '0' && *p <= '9'; };
        if (!digit())
            return false;
        // A leading zero stands alone, so "012" ends after the 0 and the leftover "12" makes
        // document() fail.
        if (*p == '0')
            ++p;
        else
            while (digit())
                ++p;
        bool integral = true;
        if (p < end && *p == '.') {
            ++p;
            if (!digit())
                return false;
            while (digit())
                ++p;
            integral = false;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            if (!digit())
                return false;
            while (digit())
                ++p;
            integral = false;
        }
        if (integral) {
            uint64_t u = 0;
            bool overflow = false;
            // The |= remembers an overflow at any digit, as u wraps and later digits may not
            // overflow again.
            for (const unsigned char* q = start + (negative ? 1 : 0); q < p; ++q)
                overflow |= __builtin_mul_overflow(u, uint64_t(10), &u)
                    || __builtin_add_overflow(u, uint64_t(*q - '0'), &u);
            if (!overflow) {
                if (!negative) {
                    out = ordered_json::number_unsigned_t(u);
                    return true;
                }
                if (u <= uint64_t(INT64_MAX) + 1) {
                    // For -9223372036854775808 the magnitude is 2^63, which int64_t can't hold as
                    // a positive number, so INT64_MIN is named directly instead of negating.
                    out = ordered_json::number_integer_t(u == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(u));
                    return true;
                }
            }
            // Integers beyond 64 bits become floating point, as in nlohmann.
        }
        // strtod_l with a fixed "C" locale keeps '.' as the decimal point whatever locale the
        // process runs in. The locale object is made once, on first use.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        const std::string token(reinterpret_cast<const char*>(start), size_t(p - start));
        const double d = strtod_l(token.c_str(), nullptr, cLocale);
        if (!std::isfinite(d))
            return false; // "number overflow", as nlohmann reports it
        out = ordered_json::number_float_t(d);
        return true;
    }

    bool literal(const char* word, ordered_json&& value, ordered_json& out)
    {
        // Compares only the word's own bytes: for "truex" this succeeds and the x is refused by
        // document().
        const size_t n = std::strlen(word);
        if (size_t(end - p) < n || std::memcmp(p, word, n) != 0)
            return false;
        p += n;
        out = std::move(value);
        return true;
    }

    // One open object or array. container points into the tree being built and stays valid because
    // only the innermost container grows: its parents get no new element until it is closed.
    struct Frame {
        ordered_json* container;
        bool first = true;
        // Maps a key to its position, not its address, since the members move when the object
        // grows.
        std::unique_ptr<std::unordered_map<std::string, size_t>> index; // for large objects
    };

    // Parses the value starting at p into out; opens a frame for an object or array.
    bool value(ordered_json& out, std::vector<Frame>& stack)
    {
        switch (*p) {
        case '{':
        case '[':
            // The stack holds the containers already open, so the 256th level still opens and the
            // 257th is refused.
            if (stack.size() >= size_t(maxNestingDepth)) {
                tooDeep = true;
                return false;
            }
            out = *p == '{' ? ordered_json::object() : ordered_json::array();
            ++p;
            // Only the opening bracket is consumed here. document() reads the contents in its
            // loop, so nesting takes heap memory and not call stack.
            stack.push_back(Frame{&out, true, nullptr});
            return true;
        case '"': {
            ++p;
            std::string s;
            if (!string(s))
                return false;
            out = std::move(s);
            return true;
        }
        case 't': return literal("true", true, out);
        case 'f': return literal("false", false, out);
        case 'n': return literal("null", nullptr, out);
        default:
            if (*p == '-' || (*p >= '0' && *p <= '9'))
                return number(out);
            return false;
        }
    }

    // The member slot for key: duplicate keys keep their first position, last value.
    static ordered_json& member(Frame& f, std::string&& key)
    {
        // Small objects are searched one by one. The 33rd distinct key builds the index from the
        // 32 members present, and later keys go through it. For {"a":1,"b":2,"a":3} the second "a"
        // gets the first slot back, giving a = 3 before b = 2.
        auto& obj = f.container->get_ref<object_t&>();
        if (f.index) {
            // obj.size() is the position a new key gets from the emplace_back below, which keeps
            // index and object in step.
            const auto [it, added] = f.index->try_emplace(key, obj.size());
            if (!added) {
                (obj.begin() + std::ptrdiff_t(it->second))->second = nullptr;
                return (obj.begin() + std::ptrdiff_t(it->second))->second;
            }
        } else {
            for (auto& m : obj)
                if (m.first == key) {
                    m.second = nullptr;
                    return m.second;
                }
            if (obj.size() >= 32) {
                // Large objects get a hash index, so hostile inputs stay linear.
                f.index = std::make_unique<std::unordered_map<std::string, size_t>>();
                for (size_t i = 0; i < obj.size(); ++i)
                    f.index->emplace((obj.begin() + std::ptrdiff_t(i))->first, i);
                f.index->emplace(key, obj.size());
            }
        }
        // The key is moved only now because the index has to copy it first. The returned reference
        // holds until the object grows again.
        obj.emplace_back(std::move(key), nullptr);
        return obj.back().second;
    }

    // Builds the tree with an explicit stack: each turn of the loop either closes the innermost
    // container or reads one element of it, which may open another. A scalar root opens no frame
    // and skips the loop.
    bool document(ordered_json& root)
    {
        if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
            p += 3;
        std::vector<Frame> stack;
        if (!ws() || !value(root, stack))
            return false;
        std::string key;
        while (!stack.empty()) {
            Frame& f = stack.back();
            const bool isObject = f.container->is_object();
            if (!ws())
                return false;
            // Tested before the comma is consumed, so "[]" and "[1]" close here while in "[1,]"
            // the bracket goes to value(), which refuses it.
            if (*p == (isObject ? '}' : ']')) {
                ++p;
                stack.pop_back();
                continue;
            }
            if (!f.first) {
                if (*p != ',')
                    return false;
                ++p;
                if (!ws())
                    return false;
            }
            f.first = false;
            ordered_json* slot;
            if (isObject) {
                if (*p != '"')
                    return false;
                ++p;
                if (!string(key) || !ws() || *p != ':')
                    return false;
                ++p;
                slot = &member(f, std::move(key));
            } else {
                auto& arr = f.container->get_ref<array_t&>();
                arr.emplace_back();
                slot = &arr.back();
            }
            if (!ws() || !value(*slot, stack)) // may grow the stack: f is not used after
                return false;
        }
        // Anything but blanks after the root value refuses the document.
        ws();
        return p == end;
    }
};

// Writes the compact or 2-space pretty form exactly as nlohmann's dump does.
struct Writer {
    std::string out;
    int indentStep;
    // Set by text() on ill-formed UTF-8. Whatever is in out is then useless, and dump() starts
    // over with nlohmann's serializer.
    bool badText = false;

    void newline(int depth)
    {
        out += '\n';
        out.append(size_t(depth * indentStep), ' ');
    }

    void text(const std::string& s)
    {
        static const char* const hexDigits = "0123456789abcdef";
        out += '"';
        const auto* p = reinterpret_cast<const unsigned char*>(s.data());
        const auto* end = p + s.size();
        // Borrowed only for utf8Length(), so reading and writing share one definition of
        // well-formed UTF-8.
        Parser check{p, end};
        while (p < end) {
            const unsigned char* run = p;
            while (p < end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\')
                ++p;
            out.append(reinterpret_cast<const char*>(run), size_t(p - run));
            if (p >= end)
                break;
            const unsigned char c = *p;
            if (c >= 0x80) {
                check.p = p;
                const size_t n = check.utf8Length();
                if (n == 0) {
                    badText = true;
                    return;
                }
                out.append(reinterpret_cast<const char*>(p), n);
                p += n;
                continue;
            }
            ++p;
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += hexDigits[c >> 4];
                out += hexDigits[c & 0xF];
            }
        }
        out += '"';
    }

    // Recurses once per level; documents from parse() are bounded by maxNestingDepth. depth serves
    // only the indentation.
    void value(const ordered_json& v, int depth)
    {
        if (badText)
            return;
        switch (v.type()) {
        case ordered_json::value_t::object: {
            const auto& obj = v.get_ref<const object_t&>();
            if (obj.empty()) {
                out += "{}";
                return;
            }
            out += '{';
            bool first = true;
            for (const auto& [k, member] : obj) {
                if (!first)
                    out += ',';
                first = false;
                if (indentStep)
                    newline(depth + 1);
                text(k);
                out += indentStep ? ": " : ":";
                value(member, depth + 1);
            }
            if (indentStep)
                newline(depth);
            out += '}';
            return;
        }
        case ordered_json::value_t::array: {
            const auto& arr = v.get_ref<const array_t&>();
            if (arr.empty()) {
                out += "[]";
                return;
            }
            out += '[';
            bool first = true;
            for (const auto& e : arr) {
                if (!first)
                    out += ',';
                first = false;
                if (indentStep)
                    newline(depth + 1);
                value(e, depth + 1);
            }
            if (indentStep)
                newline(depth);
            out += ']';
            return;
        }
        case ordered_json::value_t::string:
            text(v.get_ref<const std::string&>());
            return;
        case ordered_json::value_t::number_integer:
        case ordered_json::value_t::number_unsigned: {
            // The longest values, such as -9223372036854775808, take 20 characters, so to_chars
            // has room; it writes no terminating zero, hence the use of r.ptr.
            char buf[24];
            const auto r = v.is_number_unsigned()
                ? std::to_chars(buf, buf + sizeof buf, v.get<uint64_t>())
                : std::to_chars(buf, buf + sizeof buf, v.get<int64_t>());
            out.append(buf, r.ptr);
            return;
        }
        default: // floats, booleans, null, binary: rare here, so nlohmann's own text
            out += v.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
        }
    }
};

} // namespace

std::optional<ordered_json> parse(const QByteArray& bytes, QString* error)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.constData());
    Parser parser{begin, begin + bytes.size()};
    try {
        ordered_json root;
        if (parser.document(root))
            return root;
        // Error positions are byte offsets from 0: "[1,]" reports byte 3.
        if (error)
            *error = parser.tooDeep
                ? QStringLiteral("nested deeper than %1 levels at byte %2").arg(maxNestingDepth).arg(parser.p - begin)
                : QStringLiteral("syntax error at byte %1").arg(parser.p - begin);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

QByteArray dump(const ordered_json& value, bool pretty)
{
    // An indent step of 0 makes the Writer leave out line breaks and the blank after a colon.
    Writer w{{}, pretty ? 2 : 0};
    w.out.reserve(4096);
    w.value(value, 0);
    if (w.badText) {
        // Text that is not UTF-8 (never from a QString): let nlohmann replace it.
        const std::string text = value.dump(pretty ? 2 : -1, ' ', false, ordered_json::error_handler_t::replace);
        return QByteArray(text.data(), qsizetype(text.size()));
    }
    return QByteArray(w.out.data(), qsizetype(w.out.size()));
}

} // namespace kestrune::json

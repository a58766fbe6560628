/*
 * Turns JSON text into Value trees and back. Reading is recursive descent over one cursor: a token
 * is recognised, a dispatcher picks the matching reader, and containers call back into the
 * dispatcher for their contents. Failure is a single sticky flag that makes each open level
 * return, so a partly built tree never reaches the caller. Writing visits the tree and appends to
 * one shared string. The reader is lenient about commas, unfinished strings and odd numbers, and
 * it ignores text after the first complete value.
 */
#include "framework/util/json.h"

#include "platform/log.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace framework {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsWordBreak(char c) { return IsSpace(c) || Json::WORD_BREAK.find(c) != std::string_view::npos; }

// Encodes one code point as one to four bytes, the lead byte holding the top bits and each later
// byte six more. 0xE9 takes the second branch: 0xE9 >> 6 is 3, giving C3, and the low six bits are
// 0x29, giving A9. ParseString replaces unpaired surrogates before calling, so they are not
// encoded here.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

class Parser {
public:
    explicit Parser(std::string_view text) : json_(text) {}

    Value ParseValue() { return ParseByToken(NextToken()); }
    bool Failed() const { return failed_; }
    // Still reliable after parsing has ended, because depth_ goes down only when a container
    // closes properly; a failing level leaves it as it was.
    bool TooDeep() const { return depth_ > kMaxDepth; }

private:
    using TOKEN = Json::TOKEN;

    bool AtEnd() const { return pos_ >= json_.size(); }
    // Valid only while AtEnd() is false; callers test that first.
    char Peek() const { return json_[pos_]; }

    void EatWhitespace() {
        while (!AtEnd() && IsSpace(Peek())) ++pos_;
    }

    // Reads up to white space, punctuation or the end of the text, so "12]" yields "12" and leaves
    // the bracket for the enclosing array. The result is a view into the text, not a copy.
    std::string_view NextWord() {
        size_t start = pos_;
        while (!AtEnd() && !IsWordBreak(Peek())) ++pos_;
        return json_.substr(start, pos_ - start);
    }

    // Looks at the next token; punctuation is left in place for the caller to consume, words are read.
    TOKEN NextToken() {
        EatWhitespace();
        if (AtEnd()) return TOKEN::NONE;
        switch (Peek()) {
        case '{': return TOKEN::CURLY_OPEN;
        case '}': return TOKEN::CURLY_CLOSE;
        case '[': return TOKEN::SQUARED_OPEN;
        case ']': return TOKEN::SQUARED_CLOSE;
        case ',': return TOKEN::COMMA;
        case '"': return TOKEN::STRING;
        case ':': return TOKEN::COLON;
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        // Only the first character is examined here, and ParseNumber reads the word itself. Since
        // "+" and "." are not listed, "+5" and ".5" fall through to the word test and give NONE.
        case '9': return TOKEN::NUMBER;
        default: break;
        }
        size_t start = pos_;
        std::string_view word = NextWord();
        if (word == "true") return TOKEN::TRUE;
        if (word == "false") return TOKEN::FALSE;
        if (word == "null") return TOKEN::NULL_;
        pos_ = start;
        return TOKEN::NONE;
    }

    // Expects pos_ where NextToken left it: on the first character of a string, number, object or
    // array, but already past the word for true, false and null.
    Value ParseByToken(TOKEN token) {
        switch (token) {
        case TOKEN::STRING: return ParseString();
        case TOKEN::NUMBER: return ParseNumber();
        case TOKEN::CURLY_OPEN: return ParseObject();
        case TOKEN::SQUARED_OPEN: return ParseArray();
        case TOKEN::TRUE: return true;
        case TOKEN::FALSE: return false;
        case TOKEN::NULL_: return Value();
        default: return Fail(); // punctuation or nothing where a value belongs
        }
    }

    Value ParseObject() {
        // The limit is tested before the recursion goes further: 256 nested containers are read
        // and the 257th fails. The count is shared with ParseArray, so mixed nesting adds up.
        if (++depth_ > kMaxDepth) return Fail();
        ValueMap table;
        ++pos_; // {
        while (!failed_) {
            TOKEN token = NextToken();
            if (token == TOKEN::NONE) return Fail();
            // Commas are skipped rather than required, so {"a":1,,"b":2,} reads as two members.
            if (token == TOKEN::COMMA) {
                ++pos_;
                continue;
            }
            if (token == TOKEN::CURLY_CLOSE) {
                ++pos_;
                --depth_;
                return table;
            }
            if (token != TOKEN::STRING) return Fail();
            std::string name = ParseString();
            if (NextToken() != TOKEN::COLON) return Fail();
            ++pos_; // :
            Value item = ParseValue();
            // A literal null also yields an empty Value, so failed_ is the only way to tell it
            // from a value that could not be read. It must be tested before the member is stored.
            if (failed_) break;
            table.Set(name, std::move(item));
        }
        return Value();
    }

    Value ParseArray() {
        if (++depth_ > kMaxDepth) return Fail();
        ValueList array;
        ++pos_; // [
        while (!failed_) {
            TOKEN token = NextToken();
            if (token == TOKEN::NONE) return Fail();
            // Same leniency as in objects: [1,,2,] gives two items, and no empty item is made for
            // a doubled comma.
            if (token == TOKEN::COMMA) {
                ++pos_;
                continue;
            }
            if (token == TOKEN::SQUARED_CLOSE) {
                ++pos_;
                --depth_;
                return array;
            }
            // Every value read moves on; one that cannot be read ends the whole reading, so a stray
            // ":" or "}" can no longer be pushed again and again without consuming anything.
            Value item = ParseByToken(token);
            if (failed_) break;
            array.push_back(std::move(item));
        }
        return Value();
    }

    int HexDigit(char c) const {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits at pos_, or -1 (nothing consumed).
    int ReadUnit() {
        // The length is checked before any digit is read, and pos_ moves only once all four are
        // valid. The digits build up from the left: "00e9" gives 14 * 16 + 9 = 233.
        if (pos_ + 4 > json_.size()) return -1;
        int unit = 0;
        for (size_t i = 0; i < 4; ++i) {
            int d = HexDigit(json_[pos_ + i]);
            if (d < 0) return -1;
            unit = unit * 16 + d;
        }
        pos_ += 4;
        return unit;
    }

    // Needs pos_ on the opening quote and leaves it after the closing one. Unescaped bytes are
    // copied unchanged, so UTF-8 and raw line breaks pass through. If the text ends first, what
    // was gathered so far is returned without setting failed_.
    std::string ParseString() {
        std::string out;
        ++pos_; // opening quote
        while (!AtEnd()) {
            char c = json_[pos_++];
            if (c == '"') break;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (AtEnd()) break;
            char e = json_[pos_++];
            switch (e) {
            case '"':
            case '\\':
            case '/': out.push_back(e); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                int unit = ReadUnit();
                if (unit < 0) break; // not four hex digits: the escape is dropped
                uint32_t cp = static_cast<uint32_t>(unit);
                if (cp >= 0xD800 && cp < 0xDC00) {
                    // A high surrogate joins the low one that follows into one character.
                    size_t save = pos_;
                    int low = -1;
                    if (pos_ + 1 < json_.size() && json_[pos_] == '\\' && json_[pos_ + 1] == 'u') {
                        pos_ += 2;
                        low = ReadUnit();
                    }
                    if (low >= 0xDC00 && low < 0xE000) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
                    } else {
                        pos_ = save;
                        cp = 0xFFFD;
                    }
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    // A low surrogate with no high one before it is not a character and has no
                    // valid UTF-8 form.
                    cp = 0xFFFD;
                }
                AppendUtf8(out, cp);
                break;
            }
            default: break; // any other escaped character is dropped
            }
        }
        return out;
    }

    // The "." alone decides the type: "3" becomes an integer and "3.0" a double. A word that does
    // not convert as a whole, or an integer beyond 64 bits, reads as 0 and does not fail the
    // parse.
    Value ParseNumber() {
        std::string_view word = NextWord();
        if (word.find('.') == std::string_view::npos) {
            int64_t value = 0;
            auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
            // from_chars accepts a valid prefix, so "12x" would leave 12 in value; comparing end
            // with the end of the word catches this and resets it to 0.
            if (error != std::errc() || end != word.data() + word.size()) value = 0;
            return value;
        }
        double value = 0;
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error != std::errc() || end != word.data() + word.size()) value = 0;
        return value;
    }

    Value Fail() {
        failed_ = true;
        return Value();
    }

    static constexpr size_t kMaxDepth = Json::kMaxDepth;
    std::string_view json_;
    size_t pos_ = 0;
    size_t depth_ = 0; // arrays and objects open around pos_
    bool failed_ = false;
};

// Next code point of UTF-8 text; a broken sequence gives U+FFFD and skips one byte.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4. A continuation
    // byte in lead position gives 0 and counts as broken.
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask strips the length marker from the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four.
    uint32_t cp = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            // Skipping one byte lets the next be tried as a new start, so C3 followed by "A" gives
            // U+FFFD and then still "A".
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += length;
    return cp;
}

void AppendUnitEscape(std::string& out, uint32_t unit) {
    static const char* hex = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(hex[(unit >> shift) & 15]);
}

void SerializeString(std::string& out, std::string_view s) {
    out.push_back('"');
    size_t i = 0;
    while (i < s.size()) {
        uint32_t cp = NextCodePoint(s, i);
        // The continue in each case goes on with the while loop, past the general output below the
        // switch.
        switch (cp) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\b': out += "\\b"; continue;
        case '\f': out += "\\f"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (cp >= 32 && cp <= 126) out.push_back(static_cast<char>(cp));
        else if (cp < 0x10000) AppendUnitEscape(out, cp);
        else {
            // Reverses the joining done in ParseString: U+1F600 less 0x10000 is 0xF600, whose
            // upper bits give D83D and lower ten bits DE00.
            AppendUnitEscape(out, 0xD800 + ((cp - 0x10000) >> 10));
            AppendUnitEscape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    out.push_back('"');
}

// A template so that a float is formatted as a float: 0.1f is written as 0.1, not with the extra
// digits it would show as a double. A whole value such as 2.0 is written as 2, which Deserialize
// reads as an integer.
template <typename F> void SerializeFloating(std::string& out, F value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, error == std::errc() ? end : buffer);
}

void SerializeValue(std::string& out, const Value& value) {
    struct Visitor {
        std::string& out;
        void operator()(std::monostate) const { out += "null"; }
        void operator()(bool v) const { out += v ? "true" : "false"; }
        void operator()(int64_t v) const { out += std::to_string(v); }
        void operator()(float v) const { SerializeFloating(out, v); }
        void operator()(double v) const { SerializeFloating(out, v); }
        void operator()(const std::string& v) const { SerializeString(out, v); }
        void operator()(const ValueList& list) const {
            out.push_back('[');
            bool first = true;
            for (const Value& item : list) {
                if (!first) out.push_back(',');
                first = false;
                SerializeValue(out, item);
            }
            out.push_back(']');
        }
        void operator()(const ValueMap& map) const {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, item] : map) {
                if (!first) out.push_back(',');
                first = false;
                SerializeString(out, key);
                out.push_back(':');
                SerializeValue(out, item);
            }
            out.push_back('}');
        }
        // Callbacks and objects have no JSON form, so they are written as strings and read back as
        // plain text.
        void operator()(const ValueCallback&) const { SerializeString(out, "callback"); }
        void operator()(const ValueObjectPtr& object) const {
            if (!object) out += "null";
            else SerializeString(out, object->ToString());
        }
    };
    std::visit(Visitor{out}, value.data());
}

} // namespace

// The result owns its strings, so the text need only live during the call. Empty text gives none,
// and so does the literal null; the caller cannot tell them apart.
Value Json::Deserialize(std::string_view json) {
    Parser parser(json);
    Value value = parser.ParseValue();
    if (parser.TooDeep()) platform::Log::Error(kTooDeep);
    if (parser.Failed()) return Value();
    return value;
}

std::string Json::Serialize(const Value& value) {
    std::string out;
    SerializeValue(out, value);
    return out;
}

} // namespace framework

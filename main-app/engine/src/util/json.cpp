#include "util/json.hpp"

#include <array>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zel {

namespace {

// Objects with more keys than this get a hash index while they are read;
// below it a linear search over the keys read so far is faster.
constexpr std::size_t kIndexFrom = 32;

// Builds the value of a JSON text from the parser's events, as nlohmann's DOM
// parser does.
class DomBuilder {
 public:
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit DomBuilder(Json& root) : root_(root) {}

  bool null() {
    add(Json(nullptr));
    return true;
  }
  bool boolean(bool v) {
    add(Json(v));
    return true;
  }
  bool number_integer(Json::number_integer_t v) {
    add(Json(v));
    return true;
  }
  bool number_unsigned(Json::number_unsigned_t v) {
    add(Json(v));
    return true;
  }
  bool number_float(Json::number_float_t v, const string_t&) {
    add(Json(v));
    return true;
  }
  bool string(string_t& v) {
    add(Json(std::move(v)));
    return true;
  }
  bool binary(binary_t& v) {
    add(Json::binary(std::move(v)));
    return true;
  }
  bool start_object(std::size_t) {
    open(add(Json(Json::value_t::object)));
    return true;
  }
  bool key(string_t& name) {
    auto& object = stack_.back().value->get_ref<Json::object_t&>();
    auto& index = stack_.back().index;
    if (index) {
      auto found = index->find(name);
      if (found != index->end()) {
        element_ = &(object.begin() + static_cast<std::ptrdiff_t>(found->second))->second;
        return true;
      }
      index->emplace(name, object.size());
      element_ = &object.appendNew(std::move(name));
      return true;
    }
    for (auto& member : object)
      if (member.first == name) {
        element_ = &member.second;
        return true;
      }
    element_ = &object.appendNew(std::move(name));
    if (object.size() > kIndexFrom) {
      index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
      index->reserve(2 * object.size());
      std::size_t position = 0;
      for (const auto& member : object) index->emplace(member.first, position++);
    }
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    open(add(Json(Json::value_t::array)));
    return true;
  }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  struct Frame {
    Json* value;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;  // large objects only
  };

  Json* add(Json&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& top = *stack_.back().value;
    if (top.is_array()) {
      auto& list = top.get_ref<Json::array_t&>();
      list.push_back(std::move(value));
      return &list.back();
    }
    *element_ = std::move(value);
    return element_;
  }

  void open(Json* value) { stack_.push_back(Frame{value, nullptr}); }

  Json& root_;
  std::vector<Frame> stack_;
  Json* element_ = nullptr;  // the value of the object key just read
};

// Reads the plain JSON a command's arguments are: straight from the text into
// the value, where the library's lexer goes through its input a character at
// a time and copies every token. It accepts only text the library reads too,
// with the same values (numbers of the same kinds and conversions, objects as
// DomBuilder builds them); anything else, from a syntax error to a byte order
// mark or nesting deeper than it recurses, it declines, and the library's
// parser reads the text instead (and names the fault as it always has).
class StraightJsonReader {
 public:
  explicit StraightJsonReader(std::string_view text, std::string_view watchedKey = {}, JsonTextFacts* facts = nullptr)
      : at_(text.data()), end_(text.data() + text.size()), watched_(watchedKey), facts_(facts) {}

  bool read(Json& out) {
    skipSpace();
    if (!value(out, 0)) return false;
    skipSpace();
    return at_ == end_;
  }

 private:
  static constexpr int kMaxDepth = 256;

  void skipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() || std::string_view(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // Gives `slot`, a null value, its value in place. A null holds nothing its destructor would
  // release, so its storage is simply reused: assigning a temporary instead cost two more calls of
  // the library's (out of line) destructor per value read.
  template <class... Args>
  static void place(Json& slot, Args&&... args) {
    ::new (static_cast<void*>(&slot)) Json(std::forward<Args>(args)...);
  }

  // Reads the value at at_ into `out`, which must be null.
  bool value(Json& out, int depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        // Mostly a plain run up to the closing quote: made at its size at once.
        const char* run = at_ + 1;
        const char* stop = run;
        while (stop != end_ && !kStopsPlainRun[static_cast<unsigned char>(*stop)]) ++stop;
        if (stop != end_ && *stop == '"') {
          place(out, std::string(run, static_cast<std::size_t>(stop - run)));
          at_ = stop + 1;
          return true;
        }
        std::string text;
        if (!string(text)) return false;
        place(out, std::move(text));
        return true;
      }
      case 't':
        if (!literal("true")) return false;
        place(out, true);
        return true;
      case 'f':
        if (!literal("false")) return false;
        place(out, false);
        return true;
      case 'n':
        return literal("null");  // out is null already
      default:
        return number(out);
    }
  }

  // The members of an object are read into the pending list of its depth and moved into the
  // object once it is closed, so that the object is allocated once at its final size (growing it
  // key by key moved its members and copied their keys at every doubling). Arrays the same.
  //
  // A list keeps its slots for the next list of its depth: moving a value out into its object
  // leaves a null behind, which the next value is read into in place (clearing the list instead
  // called the library's destructor once more per value).
  template <class Slot>
  class PendingList {
   public:
    void restart() { used_ = 0; }
    // The slot after the last one taken, made when there is none; not taken yet.
    Slot& upcoming() {
      if (used_ == slots_.size()) slots_.emplace_back();
      return slots_[used_];
    }
    void take() { ++used_; }
    std::size_t size() const { return used_; }
    Slot& operator[](std::size_t i) { return slots_[i]; }
    Slot* begin() { return slots_.data(); }
    Slot* end() { return slots_.data() + used_; }

   private:
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
  };
  using PendingMembers = PendingList<std::pair<std::string, Json>>;
  using PendingItems = PendingList<Json>;

  template <class List>
  static List& pendingAt(std::deque<List>& lists, int depth) {
    while (lists.size() <= static_cast<std::size_t>(depth)) lists.emplace_back();
    List& list = lists[static_cast<std::size_t>(depth)];
    list.restart();
    return list;
  }

  bool object(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    if (facts_ && depth > facts_->depth) facts_->depth = depth;
    ++at_;  // {
    place(out, Json::value_t::object);
    skipSpace();
    if (at_ != end_ && *at_ == '}') {
      ++at_;
      return true;
    }
    PendingMembers& members = pendingAt(pendingMembers_, depth);
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
    // One bit per (length, first byte, last byte) class of the keys read: a key whose bit is not
    // set yet is new, and only the others are searched for among the keys before them.
    std::uint64_t keyClasses = 0;
    for (;;) {
      if (at_ == end_ || *at_ != '"') return false;
      // The key is read into the next slot, which it takes unless it was given before.
      auto& member = members.upcoming();
      std::string& key = member.first;
      key.clear();
      if (!string(key)) return false;
      if (facts_ && !watched_.empty() && key == watched_) facts_->sawKey = true;
      skipSpace();
      if (at_ == end_ || *at_ != ':') return false;
      ++at_;
      skipSpace();
      // A key given twice keeps its first place and takes its last value.
      Json* slot = nullptr;
      if (index) {
        auto found = index->find(key);
        if (found != index->end()) {
          slot = &members[found->second].second;
        } else {
          index->emplace(key, members.size());
          members.take();
          slot = &member.second;
        }
      } else {
        const std::uint64_t keyClass = keyClassOf(key);
        if (keyClasses & keyClass) {
          for (auto& earlier : members)
            if (earlier.first == key) {
              slot = &earlier.second;
              break;
            }
        }
        keyClasses |= keyClass;
        if (!slot) {
          members.take();
          slot = &member.second;
          if (members.size() > kIndexFrom) {
            index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            index->reserve(2 * members.size());
            std::size_t position = 0;
            for (const auto& earlier : members) index->emplace(earlier.first, position++);
          }
        }
      }
      if (!slot->is_null()) *slot = Json();  // a key given again: its earlier value goes
      if (!value(*slot, depth)) return false;
      skipSpace();
      if (at_ == end_) return false;
      if (*at_ == ',') {
        ++at_;
        skipSpace();
        continue;
      }
      if (*at_ != '}') return false;
      ++at_;
      auto& stored = out.get_ref<Json::object_t&>();
      stored.reserve(members.size());
      for (auto& [name, item] : members) stored.appendNew(std::move(name), std::move(item));
      return true;
    }
  }

  bool array(Json& out, int depth) {
    if (depth > kMaxDepth) return false;
    if (facts_ && depth > facts_->depth) facts_->depth = depth;
    ++at_;  // [
    place(out, Json::value_t::array);
    skipSpace();
    if (at_ != end_ && *at_ == ']') {
      ++at_;
      return true;
    }
    PendingItems& items = pendingAt(pendingItems_, depth);
    for (;;) {
      Json& item = items.upcoming();
      items.take();
      if (!value(item, depth)) return false;
      skipSpace();
      if (at_ == end_) return false;
      if (*at_ == ',') {
        ++at_;
        skipSpace();
        continue;
      }
      if (*at_ != ']') return false;
      ++at_;
      auto& stored = out.get_ref<Json::array_t&>();
      stored.reserve(items.size());
      for (auto& read : items) stored.push_back(std::move(read));
      return true;
    }
  }

  static std::uint64_t keyClassOf(const std::string& key) {
    if (key.empty()) return 1;
    const auto first = static_cast<unsigned char>(key.front());
    const auto last = static_cast<unsigned char>(key.back());
    return std::uint64_t{1} << ((key.size() * 7 + first * 3 + last) & 63);
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // The four hex digits of a unicode escape; -1 when they are not.
  int codeUnit() {
    if (end_ - at_ < 4) return -1;
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
      int d = hexDigit(at_[i]);
      if (d < 0) return -1;
      unit = unit * 16 + d;
    }
    at_ += 4;
    return unit;
  }

  static void appendUtf8(std::string& out, std::uint32_t cp) {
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

  // The length of the well-formed UTF-8 sequence at at_ (lead byte 0x80 or
  // above), 0 when it is not well formed.
  std::size_t utf8Sequence() const {
    const auto* b = reinterpret_cast<const unsigned char*>(at_);
    const std::size_t left = static_cast<std::size_t>(end_ - at_);
    auto in = [&](std::size_t i, unsigned lo, unsigned hi) { return i < left && b[i] >= lo && b[i] <= hi; };
    const unsigned lead = b[0];
    if (lead >= 0xC2 && lead <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
    if (lead == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
      return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (lead == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (lead == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (lead == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
  }

  // The bytes a string's plain run ends at: its quote, an escape, a control character, and every
  // byte of a multibyte sequence (checked on its own).
  static constexpr std::array<bool, 256> kStopsPlainRun = [] {
    std::array<bool, 256> stops{};
    for (int c = 0; c < 256; ++c) stops[static_cast<std::size_t>(c)] = c == '"' || c == '\\' || c < 0x20 || c >= 0x80;
    return stops;
  }();

  // A string from its opening quote; appends its characters to `out`.
  bool string(std::string& out) {
    ++at_;  // "
    for (;;) {
      const char* run = at_;
      while (at_ != end_ && !kStopsPlainRun[static_cast<unsigned char>(*at_)]) ++at_;
      out.append(run, static_cast<std::size_t>(at_ - run));
      if (at_ == end_) return false;
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        std::size_t n = utf8Sequence();
        if (n == 0) return false;
        out.append(at_, n);
        at_ += n;
        continue;
      }
      ++at_;  // backslash
      if (at_ == end_) return false;
      switch (*at_++) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          int unit = codeUnit();
          if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
          std::uint32_t cp = static_cast<std::uint32_t>(unit);
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
            at_ += 2;
            int low = codeUnit();
            if (low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((static_cast<std::uint32_t>(unit) - 0xD800) << 10) +
                 (static_cast<std::uint32_t>(low) - 0xDC00);
          }
          appendUtf8(out, cp);
          break;
        }
        default:
          return false;
      }
    }
  }

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // A number as the library converts it: a whole number to an unsigned or
  // (negative) signed integer when it fits, else, like every number with a
  // fraction or an exponent, to a double by strtod.
  bool number(Json& out) {
    const char* start = at_;
    const bool negative = *at_ == '-';
    if (negative) ++at_;
    if (at_ == end_ || !isDigit(*at_)) return false;
    if (*at_ == '0') {
      ++at_;
    } else {
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    const std::size_t digits = static_cast<std::size_t>(at_ - start) - (negative ? 1 : 0);
    bool whole = true;
    if (at_ != end_ && *at_ == '.') {
      whole = false;
      ++at_;
      if (at_ == end_ || !isDigit(*at_)) return false;
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      whole = false;
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !isDigit(*at_)) return false;
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    if (whole && digits <= 18) {  // below 10^18: fits either kind
      std::uint64_t magnitude = 0;
      for (const char* d = start + (negative ? 1 : 0); d != at_; ++d)
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(*d - '0');
      if (negative)
        place(out, static_cast<Json::number_integer_t>(-static_cast<std::int64_t>(magnitude)));
      else
        place(out, static_cast<Json::number_unsigned_t>(magnitude));
      return true;
    }
    // Long whole numbers and the rest: the library's own conversions, on the
    // token with the decimal point of the C locale in force, as it reads it.
    std::string token(start, at_);
    if (whole) {
      char* stop = nullptr;
      errno = 0;
      if (negative) {
        const auto v = std::strtoll(token.c_str(), &stop, 10);
        if (errno == 0 && static_cast<Json::number_integer_t>(v) == v) {
          place(out, static_cast<Json::number_integer_t>(v));
          return true;
        }
      } else {
        const auto v = std::strtoull(token.c_str(), &stop, 10);
        if (errno == 0 && static_cast<Json::number_unsigned_t>(v) == v) {
          place(out, static_cast<Json::number_unsigned_t>(v));
          return true;
        }
      }
    }
    const struct lconv* locale = std::localeconv();
    const char point = locale->decimal_point == nullptr ? '.' : *locale->decimal_point;
    for (char& ch : token)
      if (ch == '.') ch = point;
    char* stop = nullptr;
    const double v = std::strtod(token.c_str(), &stop);
    if (!std::isfinite(v)) return false;  // the library refuses it as too large
    place(out, static_cast<Json::number_float_t>(v));
    return true;
  }

  const char* at_;
  const char* end_;
  std::string_view watched_;
  JsonTextFacts* facts_;
  // By depth (a deque: a list stays where it is while deeper ones are added).
  std::deque<PendingMembers> pendingMembers_;
  std::deque<PendingItems> pendingItems_;
};

}  // namespace

std::optional<Json> readPlainJson(std::string_view text, std::string_view watchedKey, JsonTextFacts& facts) {
  facts = JsonTextFacts{};
  Json result;
  if (!StraightJsonReader(text, watchedKey, &facts).read(result)) return std::nullopt;
  return result;
}

Json parseJson(std::string_view text) {
  Json result;
  if (StraightJsonReader(text).read(result)) return result;
  result = Json();
  DomBuilder builder(result);
  Json::sax_parse(text, &builder, Json::input_format_t::json, true, false);
  return result;
}

}  // namespace zel

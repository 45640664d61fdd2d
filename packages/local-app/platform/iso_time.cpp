/*
 * Parses and prints ISO 8601-style timestamps. parse_iso_time reads a date, then optionally a time
 * with up to microsecond precision and a UTC offset, through a Cursor whose eat and digits advance
 * only on success. The wall-clock time goes into `local` and the offset is kept apart.
 * format_iso_time writes the same fields back. shift_wall_clock moves only the wall-clock time and
 * leaves the offset as it was.
 */
#include "platform/iso_time.hpp"

#include <cstdio>
#include <stdexcept>

namespace marquill {

namespace {

using namespace std::chrono;

struct Cursor {
  std::string_view text;
  std::size_t pos = 0;

  bool done() const { return pos == text.size(); }
  bool peek(char c) const { return pos < text.size() && text[pos] == c; }
  bool eat(char c) {
    if (!peek(c)) return false;
    ++pos;
    return true;
  }
  bool digit_at(std::size_t i) const { return i < text.size() && text[i] >= '0' && text[i] <= '9'; }
  // Exactly `n` digits; nullopt (and no advance) otherwise.
  std::optional<int> digits(int n) {
    int value = 0;
    for (int i = 0; i < n; ++i) {
      if (!digit_at(pos + static_cast<std::size_t>(i))) return std::nullopt;
      value = value * 10 + (text[pos + static_cast<std::size_t>(i)] - '0');
    }
    pos += static_cast<std::size_t>(n);
    return value;
  }
};

std::optional<seconds> parse_offset(Cursor& in) {
  // 'Z' is a zero offset.
  if (in.eat('Z')) return seconds{0};
  int sign = 0;
  if (in.eat('+'))
    sign = 1;
  else if (in.eat('-'))
    sign = -1;
  else
    return std::nullopt;
  const auto hh = in.digits(2);
  if (!hh) return std::nullopt;
  int mm = 0;
  int ss = 0;
  // Accepted offset forms are "+05", "+05:30", "+05:30:15" and "+0530".
  if (in.eat(':')) {
    const auto m = in.digits(2);
    if (!m) return std::nullopt;
    mm = *m;
    if (in.eat(':')) {
      const auto s = in.digits(2);
      if (!s) return std::nullopt;
      ss = *s;
    }
  } else if (in.digit_at(in.pos)) {
    const auto m = in.digits(2);
    if (!m) return std::nullopt;
    mm = *m;
  }
  if (mm > 59 || ss > 59) return std::nullopt;
  const seconds total = hours{*hh} + minutes{mm} + seconds{ss};
  // Offsets of 24 hours or more are refused; "-05:30" gives -19800 seconds.
  if (total >= hours{24}) return std::nullopt;
  return sign * total;
}

}  // namespace

std::optional<IsoTime> parse_iso_time(std::string_view text) {
  Cursor in{text};
  const auto y = in.digits(4);
  if (!y || !in.eat('-')) return std::nullopt;
  const auto mo = in.digits(2);
  if (!mo || !in.eat('-')) return std::nullopt;
  const auto d = in.digits(2);
  if (!d) return std::nullopt;
  const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
  // date.ok() refuses impossible days such as 2023-02-29, and year 0 is refused separately.
  if (*y < 1 || !date.ok()) return std::nullopt;

  IsoTime out;
  out.local = sys_days{date};
  // A bare date sets has_time false and leaves `local` at midnight.
  if (in.done()) {
    out.has_time = false;
    return out;
  }
  // 'T' or a blank separates the date from the time.
  if (!in.eat('T') && !in.eat(' ')) return std::nullopt;

  const auto hh = in.digits(2);
  if (!hh || !in.eat(':')) return std::nullopt;
  const auto mm = in.digits(2);
  if (!mm) return std::nullopt;
  int ss = 0;
  long long micros = 0;
  if (in.eat(':')) {
    const auto s = in.digits(2);
    if (!s) return std::nullopt;
    ss = *s;
    // Up to six fraction digits are kept; extra digits are consumed and dropped, and shorter
    // fractions are padded. ".5" gives 500000 µs and ".1234567" gives 123456 µs.
    if (in.eat('.') || in.eat(',')) {
      if (!in.digit_at(in.pos)) return std::nullopt;
      int taken = 0;
      while (in.digit_at(in.pos)) {
        if (taken < 6) {
          micros = micros * 10 + (text[in.pos] - '0');
          ++taken;
        }
        ++in.pos;
      }
      for (; taken < 6; ++taken) micros *= 10;
    }
  }
  // Ranges are checked after parsing, so an hour of 24 or a second of 60 is refused.
  if (*hh > 23 || *mm > 59 || ss > 59) return std::nullopt;
  out.local += hours{*hh} + minutes{*mm} + seconds{ss} + Microseconds{micros};

  // Text after the time must be a complete offset and nothing more.
  if (!in.done()) {
    out.offset = parse_offset(in);
    if (!out.offset || !in.done()) return std::nullopt;
  }
  return out;
}

std::string format_iso_time(const IsoTime& time) {
  const sys_days day_point = floor<days>(time.local);
  const year_month_day date{day_point};
  const int y = static_cast<int>(date.year());
  // Years outside 1..9999 cannot be written as four digits.
  if (y < 1 || y > 9999) throw std::out_of_range("date value out of range");
  const hh_mm_ss clock{time.local - day_point};

  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", y,
                        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                        static_cast<int>(clock.seconds().count()));
  std::string out(buf, static_cast<std::size_t>(n));
  // A fraction is written only when it is nonzero, as six zero-padded digits: 500000 µs gives
  // ".500000".
  if (const auto frac = clock.subseconds().count(); frac != 0) {
    n = std::snprintf(buf, sizeof buf, ".%06lld", static_cast<long long>(frac));
    out.append(buf, static_cast<std::size_t>(n));
  }
  if (time.offset) {
    const long long total = time.offset->count();
    const long long magnitude = total < 0 ? -total : total;
    // The offset is written as ±HH:MM, with :SS only when seconds remain; -19800 s gives "-05:30".
    n = std::snprintf(buf, sizeof buf, "%c%02lld:%02lld", total < 0 ? '-' : '+', magnitude / 3600,
                      (magnitude / 60) % 60);
    out.append(buf, static_cast<std::size_t>(n));
    if (magnitude % 60 != 0) {
      n = std::snprintf(buf, sizeof buf, ":%02lld", magnitude % 60);
      out.append(buf, static_cast<std::size_t>(n));
    }
  }
  return out;
}

IsoTime shift_wall_clock(const IsoTime& time, std::chrono::minutes delta) {
  IsoTime out = time;
  out.local += delta;
  // has_time is set because the shifted value has a time of day even when the input was a bare
  // date.
  out.has_time = true;
  return out;
}

}  // namespace marquill

/*
 * Changes fields of a loaded saved game from two kinds of input, assignment texts and a JSON diff,
 * and writes the result back. ParseAssignment only takes a text apart; ApplyAssignment then
 * selects the records in an EditableSave, works out a value for each of them and stores it.
 * ApplyDiffDocument goes to the same records by number and compares old values before it stores
 * new ones. Both paths reach numeric fields through Records, whose Put also sets the changed flags
 * that WriteChanges later reads to decide which regions to write. LoadEditableSave has to fill the
 * save first; WithChanges gives the resulting bytes without touching the file.
 */
#include "edqsr/data/field_set.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "edqsr/empire/research_record.h"
#include "edqsr/planets/planet_record.h"
#include "platform/ascii.h"
#include "platform/cp437.h"
#include "samp04/field_editor.h"
#include "samp04/number_text.h"
#include "samp04/text_util.h"

namespace {

constexpr int kPlanetNameWidth = 10;  // the planet editor's name field

// The text the shell handed over, with one pair of enclosing double quotes taken off.
std::string_view Unquoted(std::string_view text) {
  // The size test keeps a lone quote as it is, since that one character is both front and back.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A decimal number, all of the text: optional sign, digits, optional fraction and exponent.
std::optional<double> ParseNumber(std::string_view text) {
  // The quotes come off before the sign is looked at, so "+5" in quotes and a bare +5 give the
  // same number.
  std::string_view t = Unquoted(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  const std::optional<double> value = DecimalTextToNumber(t);
  // Far outside every field: it is kept at the range's end like any other large value.
  if (value && std::isinf(*value)) return *value < 0 ? -1e300 : 1e300;
  return value;
}

std::optional<int64_t> ParseInteger(std::string_view text) {
  // Used for record numbers in a selector. Anything but a whole number that fits 64 bits gives
  // nullopt, and Select then tries the text as a name.
  std::string_view t = Unquoted(text);
  // std::from_chars accepts a leading minus but no plus.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // from_chars stops at the first character it cannot use, so "12a" would pass as 12 without the
  // comparison of `end`.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

// The keys joined by ", " for an error message; `withName` puts "name" in front, because the names
// are not in the numeric tables.
std::string FieldList(RecordKind kind, bool withName) {
  std::string list = withName ? "name" : "";
  for (const NamedField& nf : NumericFields(kind)) list += (list.empty() ? "" : ", ") + std::string(nf.key);
  return list;
}

const char* KindWord(RecordKind kind) {
  switch (kind) {
    case RecordKind::kPlanet:
      return "planet";
    case RecordKind::kDesign:
      return "design";
    case RecordKind::kResearch:
      return "research";
    case RecordKind::kTreasury:
      return "treasury";
  }
  return "";
}

// 1 gives "1 planet", 3 gives "3 planets".
std::string Plural(RecordKind kind, size_t count) {
  return std::to_string(count) + " " + KindWord(kind) + (count == 1 ? "" : "s");
}

// A CP437 text from the command line's UTF-8, refused when a character has no CP437 form.
std::string Cp437Text(std::string_view utf8) {
  std::string bytes = Utf8ToCp437(utf8);
  // Converting back and comparing finds any character that was altered on the way, whatever the
  // conversion put in its place.
  if (Cp437StringToUtf8(bytes) != utf8)
    throw SetRefused("text with a character the PC character set does not have: " + Quoted(utf8));
  return bytes;
}

// A key ends at the first character outside this set, so dots, blanks, '=' and the arithmetic
// signs all end one: "maxPop3*5" yields the key maxPop3.
bool IsKeyChar(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

// "name" is tested apart because it is a text and only planets and designs take it; every other
// key has to be in the kind's numeric table.
bool KnownKey(RecordKind kind, std::string_view key) {
  return (key == "name" && (kind == RecordKind::kPlanet || kind == RecordKind::kDesign)) ||
         FindField(kind, key) != nullptr;
}

// A record's name without the blanks a stored name may end with, for matching.
std::string MatchText(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Only blanks at the end go; leading and inner ones still count in a comparison.
  return text;
}

// The numbered records of a kind: planets 1..count, designs 1-6, technology fields 1-6, the treasury 0.
struct Records {
  const GameTables& tables;
  // A reference, so Put can be const and still change the caller's save. Both `tables` and `save`
  // must outlive the Records and its copies.
  EditableSave& save;
  RecordKind kind;

  // The highest record number, not an array size: loops run from 1 to Count() inclusive. The
  // treasury's 0 means it has no numbered records, which is why Select answers for it before any
  // loop.
  int Count() const {
    switch (kind) {
      case RecordKind::kPlanet:
        return save.game.planetCount;
      case RecordKind::kDesign:
        return kDesignCount;
      case RecordKind::kResearch:
        return kTechFieldCount;
      case RecordKind::kTreasury:
        return 0;
    }
    return 0;
  }
  // `n` is not checked here; callers take it from Select or compare it with Count() first. The
  // treasury ignores both `n` and `nf`.
  int64_t Get(int n, const NamedField& nf) const {
    switch (kind) {
      case RecordKind::kPlanet:
        return GetPlanetField(save.game.planets[n], nf.field);
      case RecordKind::kDesign:
        return GetDesignField(save.designs[n], nf.field);
      case RecordKind::kResearch:
        return GetField(save.game.researchRecord, ResearchElement(nf, n));
      case RecordKind::kTreasury:
        return save.game.planetaryReserves;
    }
    return 0;
  }
  // Stores without a range test and narrows the value, so the caller must have limited it already.
  // Each case also sets the flag for its region; a change made without the flag would stay in
  // memory, because WriteChanges goes by the flags alone.
  void Put(int n, const NamedField& nf, int64_t v) const {
    switch (kind) {
      case RecordKind::kPlanet:
        SetPlanetField(save.game.planets[n], nf.field, static_cast<int>(v));
        save.planetsChanged = true;
        break;
      case RecordKind::kDesign:
        SetDesignField(save.designs[n], nf.field, static_cast<int>(v));
        save.designChanged[n] = true;
        break;
      case RecordKind::kResearch:
        // `nf` describes the element of technology field 1, so ResearchElement moves it on to
        // field n: for n = 3, two widths further.
        SetField(save.game.researchRecord, ResearchElement(nf, n), static_cast<int32_t>(v));
        save.empireChanged = true;
        break;
      case RecordKind::kTreasury:
        // The treasury shares its flag with research, and WriteChanges writes the two regions
        // together.
        save.game.planetaryReserves = static_cast<int32_t>(v);
        save.empireChanged = true;
        break;
    }
  }
  // The name in the game's own CP437 bytes; it needs TextOf before it goes into a message.
  std::string Name(int n) const {
    switch (kind) {
      case RecordKind::kPlanet:
        return PlanetName(save.game.planets[n]);
      case RecordKind::kDesign:
        return DesignName(save.designs[n]);
      case RecordKind::kResearch:
        // The name table is indexed by the field number itself, from 1. A number past its end
        // gives an empty name.
        return n < static_cast<int>(tables.techFieldNames.size()) ? tables.techFieldNames[n] : "";
      case RecordKind::kTreasury:
        return "";
    }
    return "";
  }
  // How notes and mismatches refer to a record: "planet 12", but a technology field by its name.
  std::string Label(int n) const {
    if (kind == RecordKind::kTreasury) return "treasury";
    if (kind == RecordKind::kResearch) return "research " + TextOf(Name(n));
    return std::string(KindWord(kind)) + " " + std::to_string(n);
  }
};

// The number a value text stands for in field `nf` of record n: a number, or a name of the field's table.
std::optional<double> NumberOrName(const Records& r, const NamedField& nf, std::string_view text, int n) {
  // The number reading comes first, so a table entry whose name reads as a number is taken as that
  // number.
  if (const auto number = ParseNumber(text)) return number;
  // `n` goes along because the technologies of a research field depend on which field it is.
  if (const auto named = ValueOfName(r.tables, r.kind, nf.key, Unquoted(text), n)) return double(*named);
  return std::nullopt;
}

// Arithmetic on numbers and the record's fields: + - * /, unary minus, parentheses.
class Expression {
 public:
  // A recursive-descent evaluator that computes while it reads: Sum calls Product, Product calls
  // Factor, and Factor returns to Sum for parentheses. An empty optional means the text is no
  // expression and passes up through all of them. The text is held as a view and the records by
  // reference, so both must outlive the object.
  Expression(const Records& r, int n, std::string_view text) : r_(r), n_(n), text_(text) {}

  std::optional<double> Value() {
    const std::optional<double> v = Sum();
    Blanks();
    // The whole text has to be used up: "3 4" reads the 3, finds no operator and stops at the 4,
    // which makes it no expression.
    if (!v || at_ != text_.size()) return std::nullopt;
    return v;
  }

 private:
  void Blanks() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  // Skips blanks, then consumes `c` if it comes next. On false only blanks have been passed, so
  // the caller can try another character.
  bool Take(char c) {
    Blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // The loop applies each operator as it meets it, which groups from the left: 10-3-2 is 7-2 = 5.
  // A bad right-hand side empties `v` and ends the loop.
  std::optional<double> Sum() {
    std::optional<double> v = Product();
    while (v) {
      if (Take('+')) {
        const auto w = Product();
        v = w ? std::optional(*v + *w) : std::nullopt;
      } else if (Take('-')) {
        const auto w = Product();
        v = w ? std::optional(*v - *w) : std::nullopt;
      } else {
        break;
      }
    }
    return v;
  }
  // Sits below Sum so that * and / bind tighter: in 2+3*4 Sum receives 12 as its second operand
  // and gives 14. Equal operators group from the left, so 8/4/2 is 1.
  std::optional<double> Product() {
    std::optional<double> v = Factor();
    while (v) {
      if (Take('*')) {
        const auto w = Factor();
        v = w ? std::optional(*v * *w) : std::nullopt;
      } else if (Take('/')) {
        const auto w = Factor();
        // Thrown rather than returned as nullopt, so that the message names the division instead
        // of saying the text is no arithmetic.
        if (w && *w == 0) throw SetRefused("division by zero in " + Quoted(text_));
        v = w ? std::optional(*v / *w) : std::nullopt;
      } else {
        break;
      }
    }
    return v;
  }
  std::optional<double> Factor() {
    // Calling Factor again lets a minus stand before a parenthesis, a field or another minus, and
    // after an operator, as in 2*-3.
    if (Take('-')) {
      const auto v = Factor();
      return v ? std::optional(-*v) : std::nullopt;
    }
    if (Take('(')) {
      const auto v = Sum();
      // An unclosed parenthesis makes the whole text no expression.
      return v && Take(')') ? v : std::nullopt;
    }
    Blanks();
    const size_t from = at_;
    // A letter starts a field key, never a table name; names of values are understood only when
    // they are the entire value text, in NumberOrName.
    if (at_ < text_.size() && IsAsciiLetter(text_[at_])) {
      while (at_ < text_.size() && IsKeyChar(text_[at_])) ++at_;
      const NamedField* nf = FindField(r_.kind, text_.substr(from, at_ - from));
      if (!nf) return std::nullopt;
      // Reads the value in memory, including what earlier assignments stored. ApplyAssignment
      // stores nothing until every record is worked out, so one assignment's own results are not
      // seen here.
      return static_cast<double>(r_.Get(n_, *nf));
    }
    // A number: digits and point, then an exponent with its sign.
    while (at_ < text_.size() && ((text_[at_] >= '0' && text_[at_] <= '9') || text_[at_] == '.')) ++at_;
    // An exponent counts only after at least one digit or point. Its sign is taken here as part of
    // the number, so 1e-2 is one number and not a subtraction.
    if (at_ < text_.size() && at_ > from && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    }
    // The scan above is loose and lets "1.2.3" through as one piece; ParseNumber decides whether
    // it is a number.
    return ParseNumber(text_.substr(from, at_ - from));
  }

  const Records& r_;
  int n_;
  std::string_view text_;
  size_t at_ = 0;
};

// The result for field `nf` of record n before it is stored: the value text worked out, with the
// assignment's operator applied to the stored value.
double Result(const Records& r, const NamedField& nf, const Assignment& a, int n) {
  // From the plainest reading to the widest: arithmetic comes last, so a table name containing a
  // minus or a blank is found as a name before it could be split at the sign.
  std::optional<double> v = NumberOrName(r, nf, a.value, n);
  if (!v) v = Expression(r, n, Unquoted(a.value)).Value();
  if (!v)
    throw SetRefused("not a number, nor a name of the field's table, nor arithmetic on the " +
                     std::string(KindWord(r.kind)) + "'s fields: " + Quoted(a.value));
  // The right-hand side is complete before the operator is applied: with 4 stored, *=2+1 gives 4*3
  // = 12, not 9.
  const double stored = static_cast<double>(r.Get(n, nf));
  if (a.op == '+') return stored + *v;
  if (a.op == '-') return stored - *v;
  if (a.op == '*') return stored * *v;
  return *v;
}

// The value stored: the result rounded as the screens round, then kept in the field's range as the
// screens' step commands keep it: a value is never moved further outside the range, and a stored value
// already outside it is only moved back towards it.
int64_t Kept(const NamedField& nf, double result, int64_t stored) {
  // With a range of 0..100: a result of 150 on a stored 50 gives 100. On a stored 120, a result of
  // 150 leaves 120, a result of 110 gives 110, and a result of 90 gives 90. The lower end works
  // the same way mirrored. The wide rounding limits only bring huge results into int64_t.
  const int64_t rounded = RoundToRange(result, INT64_MIN / 2, INT64_MAX / 2);
  if (rounded > nf.hi) return std::max(nf.hi, std::min(rounded, stored));
  if (rounded < nf.lo) return std::min(nf.lo, std::max(rounded, stored));
  return rounded;
}

// The records the selector names: a number, a name, or "*" with conditions KEY=VALUE joined by ",".
std::vector<int> Select(const Records& r, const Assignment& a) {
  const int count = r.Count();
  // The single entry 0 makes callers' loops run once; Get and Put ignore the number for the
  // treasury.
  if (r.kind == RecordKind::kTreasury) return {0};
  std::vector<int> chosen;
  // A quoted selector is a name even if it begins with '*'.
  if (!a.quotedName && a.selector.starts_with('*')) {
    struct Condition {
      const NamedField* nf;
      std::string value;
    };
    // For *owner=0,planetType=8 this becomes two conditions, and a record must meet both. A bare
    // "*" leaves the list empty, which selects every record.
    std::vector<Condition> conditions;
    const std::string list = a.selector.substr(1);
    for (size_t from = 0; from < list.size();) {
      size_t comma = list.find(',', from);
      if (comma == std::string::npos) comma = list.size();
      const std::string condition = list.substr(from, comma - from);
      const size_t eq = condition.find('=');
      // Conditions look only among the numeric fields, so a record's name cannot be one.
      const NamedField* nf = eq == std::string::npos ? nullptr : FindField(r.kind, condition.substr(0, eq));
      if (!nf)
        throw SetRefused("expected *FIELD=VALUE,... with a " + std::string(KindWord(r.kind)) +
                         "'s number fields: " + Quoted(a.selector));
      conditions.push_back({nf, condition.substr(eq + 1)});
      from = comma + 1;
    }
    for (int n = 1; n <= count; ++n) {
      bool all = true;
      for (const Condition& c : conditions) {
        // Worked out anew for each record because a technology's name depends on the research
        // field. Every condition is evaluated even after one has failed, so an unreadable value is
        // refused whatever the others say. Arithmetic is not accepted here.
        const auto want = NumberOrName(r, *c.nf, c.value, n);
        if (!want) throw SetRefused("not a number, nor a name of the field's table: " + Quoted(c.value));
        all = all && static_cast<double>(r.Get(n, *c.nf)) == *want;
      }
      if (all) chosen.push_back(n);
    }
    // An empty choice is refused rather than treated as nothing to do. Without conditions it can
    // only mean that the count is 0.
    if (chosen.empty()) {
      std::string what;
      for (const Condition& c : conditions)
        what += (what.empty() ? "" : " and ") + std::string(c.nf->key) + " " + c.value;
      throw SetRefused(what.empty() ? std::string("the saved game has no ") + KindWord(r.kind) + "s"
                                    : std::string("no ") + KindWord(r.kind) + " has " + what);
    }
    return chosen;
  }
  if (!a.quotedName) {
    // An unquoted number is always a record number; a record whose name consists of digits has to
    // be named in quotes.
    if (const auto number = ParseInteger(a.selector)) {
      // Tested while still 64 bits wide, so the narrowing on return cannot change the number.
      if (*number < 1 || *number > count) {
        if (r.kind == RecordKind::kPlanet)
          throw SetRefused("no planet " + std::to_string(*number) + " (the saved game has planets 1-" +
                           std::to_string(count) + ")");
        if (r.kind == RecordKind::kResearch) throw SetRefused("unknown research field " + Quoted(a.selector));
        throw SetRefused("no design " + std::to_string(*number) + " (designs 1-" + std::to_string(count) +
                         ")");
      }
      return {static_cast<int>(*number)};
    }
  }
  // The selector is brought to CP437 because the stored names are compared in that form, without
  // end blanks and without regard to letter case.
  const std::string name = MatchText(Cp437Text(a.selector));
  // Collected for the research message below, which lists the names to choose from.
  std::string names;
  for (int n = 1; n <= count; ++n) {
    if (EqualNoCase(MatchText(r.Name(n)), name)) chosen.push_back(n);
    names += (n > 1 ? ", " : "") + TextOf(r.Name(n));
  }
  if (r.kind == RecordKind::kResearch && chosen.empty())
    throw SetRefused("unknown research field " + Quoted(a.selector) + " (" + names + ", or 1-6)");
  if (chosen.empty())
    throw SetRefused(std::string("no ") + KindWord(r.kind) + " named " + Quoted(a.selector));
  // Two records of one name are ambiguous, and the message gives the numbers of the first two.
  if (chosen.size() > 1)
    throw SetRefused(std::string(KindWord(r.kind)) + "s " + std::to_string(chosen[0]) + " and " +
                     std::to_string(chosen[1]) + " are both named " + Quoted(a.selector) + "; name the " +
                     KindWord(r.kind) + " by its number");
  return chosen;
}

void SetName(const Records& r, const Assignment& a, std::vector<std::string>& notes) {
  const bool planet = r.kind == RecordKind::kPlanet;
  // Converted before the length is measured, so the width counts characters as stored: an accented
  // letter is two bytes in UTF-8 but one in CP437.
  std::string text = Cp437Text(Unquoted(a.value));
  if (planet) text = TrimText(text);
  const size_t width = planet ? kPlanetNameWidth : kDesignNameLength;
  // A name that is too long is cut and noted, not refused.
  if (text.size() > width) {
    notes.push_back(a.text + ": a " + KindWord(r.kind) + " name holds " + std::to_string(width) +
                    " characters; " + Quoted(TextOf(text.substr(0, width))) + " is stored");
    text.resize(width);
  }
  const std::vector<int> chosen = Select(r, a);
  // As the planet editor's name field: the loader ends the planet table at the first name that does not
  // start with a letter, so such a name would lose this planet and every later one.
  if (planet && !IsLetter(text))
    throw SetRefused("a planet name begins with a letter A-Z or a-z: " + Quoted(TextOf(text)));
  // Reached only after the selector and the text have passed, so a refusal leaves every name as it
  // was. With several records chosen, all get the same name.
  for (int n : chosen) {
    if (planet) {
      SetPlanetName(r.save.game.planets[n], text);
      r.save.planetsChanged = true;
    } else {
      SetDesignName(r.save.designs[n], text);
      r.save.designChanged[n] = true;
    }
  }
}

}  // namespace

// Works on the text alone: planet:12.actualPop+=10 becomes kind planet, selector "12", key
// actualPop, op '+', value "10". Whether planet 12 exists and what the value means is settled in
// ApplyAssignment, once there is a game to ask.
Assignment ParseAssignment(std::string_view text) {
  Assignment p;
  p.text = text;
  const std::string usage =
      "unknown field " + Quoted(text.substr(0, text.find('='))) +
      " (planet:N.FIELD, planet:\"NAME\".FIELD, planet:*.FIELD, planet:*FIELD=V,...FIELD, design:N.FIELD, "
      "research:FIELD.FIELD, treasury)";
  // KEY then =, +=, -= or *=, then the value.
  auto splitKey = [&](std::string_view rest) {
    // Shared by the treasury and the record forms. The value is everything after the operator,
    // further '=' signs included, and may be empty; it is not examined here.
    size_t end = 0;
    while (end < rest.size() && IsKeyChar(rest[end])) ++end;
    p.key = rest.substr(0, end);
    std::string_view after = rest.substr(end);
    if (after.size() >= 2 && after[1] == '=' && (after[0] == '+' || after[0] == '-' || after[0] == '*')) {
      p.op = after[0];
      after.remove_prefix(2);
    } else if (!after.empty() && after[0] == '=') {
      // `op` keeps its default '='.
      after.remove_prefix(1);
    } else if (after.find('=') == std::string_view::npos) {
      throw SetRefused("no value: " + Quoted(text) + " (FIELD=VALUE)");
    } else {
      throw SetRefused(usage);
    }
    p.value = after;
  };
  // The treasury has neither colon nor selector. The prefix test also lets in longer words such as
  // treasuryX, which the key comparison then turns away.
  if (text.starts_with("treasury")) {
    splitKey(text);
    if (p.key != "treasury") throw SetRefused(usage);
    return p;
  }
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    // A text without any '=' gets the message about the value, since the field may well be right.
    if (text.find('=') == std::string_view::npos)
      throw SetRefused("no value: " + Quoted(text) + " (FIELD=VALUE)");
    throw SetRefused(usage);
  }
  const std::string_view kindText = text.substr(0, colon);
  if (kindText == "planet") {
    p.kind = RecordKind::kPlanet;
  } else if (kindText == "design") {
    p.kind = RecordKind::kDesign;
  } else if (kindText == "research") {
    p.kind = RecordKind::kResearch;
  } else {
    throw SetRefused(usage);
  }
  std::string_view rest = text.substr(colon + 1);
  if (rest.starts_with('"')) {
    // A quoted name: \" and \\ inside.
    size_t i = 1;
    std::string name;
    for (; i < rest.size() && rest[i] != '"'; ++i) {
      // A backslash makes the next character part of the name, whatever it is, so an inner quote
      // does not end the name.
      if (rest[i] == '\\' && i + 1 < rest.size()) ++i;
      name += rest[i];
    }
    // Covers both an unclosed quote, where `i` is at the end, and a closing quote without a dot
    // after it.
    if (i + 1 >= rest.size() || rest[i + 1] != '.')
      throw SetRefused("expected \"NAME\".FIELD=VALUE: " + Quoted(text));
    p.selector = name;
    // Tells Select to treat the selector as a name even when it looks like a number or begins with
    // '*'.
    p.quotedName = true;
    rest = rest.substr(i + 2);
  } else if (rest.starts_with('*')) {
    // "*" and its conditions run to the first dot.
    const size_t dot = rest.find('.');
    // Ending at the first dot means a condition's value cannot contain one: *owner=0.maxPop3=300
    // is the condition owner=0 and the key maxPop3.
    if (dot == std::string_view::npos) throw SetRefused("expected *FIELD=VALUE.FIELD=VALUE: " + Quoted(text));
    p.selector = rest.substr(0, dot);
    rest = rest.substr(dot + 1);
  } else {
    // A number or a bare name (the shell took the quotes): up to the first dot that a known field follows.
    size_t dot = rest.find('.');
    // Lets a bare name contain dots: in A.B.owner=0, where B is no field key, the first dot is
    // passed over and the selector is "A.B".
    while (dot != std::string_view::npos) {
      std::string_view after = rest.substr(dot + 1);
      size_t end = 0;
      while (end < after.size() && IsKeyChar(after[end])) ++end;
      if (KnownKey(p.kind, after.substr(0, end))) break;
      dot = rest.find('.', dot + 1);
    }
    if (dot == std::string_view::npos) {
      // No dot has a known key after it. Splitting at the first one lets the key check further
      // down report the unknown field together with the list of valid ones.
      dot = rest.find('.');
      if (dot == std::string_view::npos)
        throw SetRefused("expected " + std::string(kindText) + ":SELECTOR.FIELD=VALUE: " + Quoted(text));
    }
    p.selector = rest.substr(0, dot);
    rest = rest.substr(dot + 1);
  }
  splitKey(rest);
  // Establishes what ApplyAssignment relies on: the key is "name" or can be found by FindField. An
  // old key is kept as typed and resolved there.
  if (!KnownKey(p.kind, p.key))
    throw SetRefused("unknown " + std::string(KindWord(p.kind)) + " field " + Quoted(p.key) +
                     " (fields: " + FieldList(p.kind, p.kind != RecordKind::kResearch) + ")");
  if (p.key == "name" && p.op != '=') throw SetRefused("a name takes =, not " + std::string(1, p.op) + "=");
  return p;
}

// The planets come first: only that call gets the file system and the path, and the later ones
// work from `save.game` alone. The changed flags are not reset, so a save that is loaded again
// keeps them.
void LoadEditableSave(EditableSave& save, FileSystem& fs, const std::string& path, JournalPlayback playback) {
  LoadPlanets(save.game, fs, path, playback);
  LoadEmpireData(save.game);
  for (int n = 1; n <= kDesignCount; ++n) {
    DesignCopies copies;
    ReadShipDesign(save.game, n, copies);
    // Of the copies read for a design, only the working one is edited.
    save.designs[n] = copies.working;
  }
}

void ApplyAssignment(const GameTables& tables, EditableSave& save, const Assignment& a,
                     std::vector<std::string>& notes) {
  const Records r{tables, save, a.kind};
  if (a.key == "name") return SetName(r, a, notes);

  // Dereferenced without a test: the assignment must be one that ParseAssignment accepted for this
  // kind.
  const NamedField& nf = *FindField(a.kind, a.key);
  const std::vector<int> chosen = Select(r, a);
  // Every record's value first: a refused value leaves all of them as they were.
  std::vector<int64_t> values;
  // Both hold positions in `chosen` and `values`, not record numbers.
  std::vector<size_t> kept, unshown;
  for (size_t i = 0; i < chosen.size(); ++i) {
    const int n = chosen[i];
    const double result = Result(r, nf, a, n);
    const int64_t stored = r.Get(n, nf);
    const int64_t v = Kept(nf, result, stored);
    // Compared after rounding, so a fraction that is merely rounded away brings no note; only a
    // limit of the range does.
    if (RoundToRange(result, INT64_MIN / 2, INT64_MAX / 2) != v) kept.push_back(i);
    // A value left unchanged is not reported, even if the screens could not show it in full
    // before.
    if (v != stored && (v < nf.shownLo || v > nf.shownHi)) unshown.push_back(i);
    values.push_back(v);
  }
  // The assignment's text is enough when it chose a single record. Otherwise the one record
  // concerned is added by its label, or several as a count such as "(3 planets)".
  auto where = [&](const std::vector<size_t>& which) {
    if (which.size() == 1 && chosen.size() == 1) return a.text;
    return a.text + " (" + (which.size() == 1 ? r.Label(chosen[which[0]]) : Plural(a.kind, which.size())) +
           ")";
  };
  if (!kept.empty()) {
    // When several records are affected, the value quoted is that of the first.
    notes.push_back(where(kept) + ": " + nf.key + " is kept in " + std::to_string(nf.lo) + ".." +
                    std::to_string(nf.hi) + "; " + std::to_string(values[kept[0]]) + " is stored");
  }
  if (!unshown.empty()) {
    notes.push_back(where(unshown) + ": " + std::to_string(values[unshown[0]]) +
                    " is stored, but the screens show " + nf.key + " in full only from " +
                    std::to_string(nf.shownLo) + " to " + std::to_string(nf.shownHi));
  }
  // Nothing is refused from here on, so the assignment takes effect on all chosen records.
  for (size_t i = 0; i < chosen.size(); ++i) r.Put(chosen[i], nf, values[i]);
}

std::vector<std::string> ApplyDiffDocument(const GameTables& tables, EditableSave& save,
                                           std::string_view json, bool force,
                                           std::vector<std::string>& notes) {
  using Json = nlohmann::json;
  Json doc;
  try {
    doc = Json::parse(json);
  } catch (const Json::exception&) {
    throw SetRefused("not a JSON document");
  }
  if (!doc.is_object() || !doc.contains("changes") || !doc["changes"].is_array())
    throw SetRefused("not the JSON of edqsr --diff --format json (no \"changes\")");
  // A document without the entry counts as version 0 and is refused, with "null" shown as its
  // version.
  if (doc.value("formatVersion", 0) != 1)
    throw SetRefused("a diff of format version " + doc.value("formatVersion", Json(nullptr)).dump() +
                     "; this edqsr reads version 1");

  // Every change checked first, then all of them applied.
  struct Step {
    // Copying a Records copies its references, so every step works on the same save.
    Records r;
    int n;
    const NamedField* nf;  // nullptr for the name
    Json value;
  };
  std::vector<Step> steps;
  std::vector<std::string> mismatches;
  // All old values are compared with the game as it stands before the first step. If a field
  // occurs twice, both entries are checked against that same value, and the later one is stored
  // last.
  for (const Json& c : doc["changes"]) {
    // Absent entries become "" or 0, which the checks below then turn away or report.
    const std::string record = c.value("record", ""), field = c.value("field", "");
    const int n = c.value("number", 0);
    if (!c.contains("old") || !c.contains("new"))
      throw SetRefused("a change without old and new: " + c.dump());
    RecordKind kind;
    if (record == "planet") {
      kind = RecordKind::kPlanet;
    } else if (record == "design") {
      kind = RecordKind::kDesign;
    } else if (record == "research") {
      kind = RecordKind::kResearch;
    } else if (record == "treasury") {
      kind = RecordKind::kTreasury;
    } else {
      throw SetRefused("a change of an unknown record: " + c.dump());
    }
    const Records r{tables, save, kind};
    // The label is built before the number is checked. The lower limit of 1 keeps Name from
    // indexing the technology names with a negative number.
    const std::string label =
        kind == RecordKind::kTreasury ? "treasury" : r.Label(std::max(n, 1)) + " " + field;
    // A record this game does not have is a mismatch, not a refusal. No step is made for it, so
    // `force` passes over it as well.
    if (kind != RecordKind::kTreasury && (n < 1 || n > r.Count())) {
      mismatches.push_back(std::string(KindWord(kind)) + " " + std::to_string(n) + " " + field +
                           ": this saved game has " + KindWord(kind) + "s 1-" + std::to_string(r.Count()));
      continue;
    }
    const NamedField* nf = field == "name" ? nullptr : FindField(kind, field);
    if (field == "name" && (kind == RecordKind::kPlanet || kind == RecordKind::kDesign)) {
      if (!c["old"].is_string() || !c["new"].is_string())
        throw SetRefused("a name that is not a text: " + c.dump());
      // Only a planet name that fills all kNameBytes - 1 characters and ends in a blank loses that
      // one blank; other names are compared as they stand.
      std::string now = r.Name(n);
      if (kind == RecordKind::kPlanet && now.size() == planet_field::kNameBytes - 1 && now.back() == ' ')
        now.pop_back();
      if (TextOf(now) != c["old"].get<std::string>())
        mismatches.push_back(label + ": " + Quoted(TextOf(now)) + " here, " + c["old"].dump() +
                             " in the diff");
    } else if (nf) {
      // The JSON library treats 3.0 as a floating-point number, so it is refused although its
      // value is whole.
      if (!c["old"].is_number_integer() || !c["new"].is_number_integer())
        throw SetRefused("a number that is not a whole number: " + c.dump());
      // The new value has only to fit the field's storage, -32768..32767 for two bytes; unlike in
      // ApplyAssignment, the lo..hi range of the screens is not applied.
      const int64_t limit = nf->field.width == 2 ? 32767 : INT32_MAX;
      const int64_t value = c["new"].get<int64_t>();
      if (value > limit || value < -limit - 1)
        throw SetRefused(label + ": " + std::to_string(value) + " does not fit the field");
      if (r.Get(n, *nf) != c["old"].get<int64_t>())
        mismatches.push_back(label + ": " + std::to_string(r.Get(n, *nf)) + " here, " + c["old"].dump() +
                             " in the diff");
    } else {
      throw SetRefused("a change of an unknown field: " + c.dump());
    }
    // Added even when the old value did not match, because with `force` the step is carried out
    // anyway.
    steps.push_back({r, n, nf, c["new"]});
  }
  // Without `force`, a single mismatch leaves the game untouched and the caller gets the whole
  // list.
  if (!mismatches.empty() && !force) return mismatches;
  for (const Step& step : steps) {
    if (step.nf) {
      step.r.Put(step.n, *step.nf, step.value.get<int64_t>());
      continue;
    }
    const std::string text = Cp437Text(step.value.get<std::string>());
    if (step.r.kind == RecordKind::kPlanet) {
      if (!IsLetter(text) || text.size() > kPlanetNameWidth)
        throw SetRefused("a planet name of 1-10 characters, beginning with a letter: " +
                         Quoted(TextOf(text)));
      SetPlanetName(save.game.planets[step.n], text);
      save.planetsChanged = true;
    } else {
      SetDesignName(save.designs[step.n], text);
      save.designChanged[step.n] = true;
    }
  }
  // Noted only when the changes have been applied, since the return above comes first.
  if (doc.contains("otherBytes") && doc["otherBytes"].is_array() && !doc["otherBytes"].empty())
    notes.push_back("the diff's other bytes are not applied: only the fields it names are");
  // Empty when everything matched; with `force`, the mismatches that were overridden.
  return mismatches;
}

// Lays all editable regions over a copy of `before`, whatever the changed flags say; bytes outside
// them stay as they were. `before` has to be the full contents of the same saved game, because the
// offsets are used without a bounds test.
SaveData WithChanges(const SaveData& before, const EditableSave& save) {
  SaveData after = before;
  const SaveGame& g = save.game;
  // Each planet goes back to the position recorded for it in `planetPositions`, not to one
  // computed from its number.
  for (int n = 1; n <= g.planetCount; ++n)
    std::copy(g.planets[n].begin(), g.planets[n].end(), after.bytes.begin() + g.planetPositions[n]);
  SetField(std::span(after.bytes).subspan(static_cast<size_t>(kTreasuryRegion.offset), 4), Field{0, 4},
           g.planetaryReserves);
  std::copy(g.researchRecord.begin(), g.researchRecord.end(), after.bytes.begin() + kResearchRegion.offset);
  for (int n = 1; n <= kDesignCount; ++n)
    std::copy(save.designs[n].begin(), save.designs[n].end(), after.bytes.begin() + DesignOffset(n));
  return after;
}

// Gathers each region into a buffer only if its flag is set, then hands all of them over in one
// call. The flags are not cleared, so another call writes the same regions again.
void WriteChanges(EditableSave& save) {
  SaveGame& g = save.game;
  // One save of every changed region: one journal, all or nothing. A region left empty is not written.
  std::vector<uint8_t> planets, reserves, research, designs;
  if (save.planetsChanged) planets = PlanetRegion(g);
  if (save.empireChanged) {
    const std::array<uint8_t, 4> r = ReservesRegion(g);
    reserves.assign(r.begin(), r.end());
    research.assign(g.researchRecord.begin(), g.researchRecord.end());
  }
  // One changed design is enough to write the table of all six, laid end to end from slot 1; slot
  // 0 is no design and stays out.
  if (std::find(save.designChanged.begin(), save.designChanged.end(), true) != save.designChanged.end()) {
    for (int n = 1; n <= kDesignCount; ++n)
      designs.insert(designs.end(), save.designs[n].begin(), save.designs[n].end());
  }
  WriteRegions(g, {Region{kPlanetTable.offset, planets}, Region{kTreasuryRegion.offset, reserves},
                   Region{kResearchRegion.offset, research}, Region{kDesignTable.offset, designs}});
  // Comes after WriteRegions has returned, so a write that throws is not noted as done.
  if (!planets.empty()) NotePlanetsWritten(g);
}

// The data format as documented: the shipped JSON Schemas hold for the real output, and the manual page
// lists the keys of the program's own field table.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "edqsr/data/field_catalogue.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "tools/demo_content.h"

namespace {

using Json = nlohmann::json;

// The part of JSON Schema the two schemas use: type, const, enum, minimum, maximum, properties, required,
// items. Stricter than the schemas: a key the schema does not declare is an error, so a key added to the
// output without its documentation fails here; and for a `complete` document (the whole dump) so is a
// declared key that is missing.
void Check(const Json& schema, const Json& value, const std::string& at, std::vector<std::string>& errors,
           bool complete) {
  auto fail = [&](const std::string& what) { errors.push_back(at + ": " + what); };
  if (schema.contains("type")) {
    const Json types = schema["type"].is_array() ? schema["type"] : Json::array({schema["type"]});
    bool any = false;
    for (const std::string t : types) {
      any = any || (t == "integer" && value.is_number_integer()) || (t == "string" && value.is_string()) ||
            (t == "null" && value.is_null()) || (t == "boolean" && value.is_boolean()) ||
            (t == "object" && value.is_object()) || (t == "array" && value.is_array());
    }
    if (!any) return fail("not of type " + schema["type"].dump() + ": " + value.dump());
  }
  if (schema.contains("const") && value != schema["const"]) fail("not " + schema["const"].dump());
  if (schema.contains("enum") &&
      std::find(schema["enum"].begin(), schema["enum"].end(), value) == schema["enum"].end())
    fail("not one of " + schema["enum"].dump() + ": " + value.dump());
  if (schema.contains("minimum") && value.is_number() && value < schema["minimum"]) fail("below the minimum");
  if (schema.contains("maximum") && value.is_number() && value > schema["maximum"]) fail("above the maximum");
  if (schema.contains("required"))
    for (const std::string key : schema["required"])
      if (!value.contains(key)) fail("no " + key);
  if (schema.contains("properties")) {
    if (complete)
      for (const auto& [key, item] : schema["properties"].items())
        if (!value.contains(key)) fail("no " + key);
    for (const auto& [key, item] : value.items()) {
      if (!schema["properties"].contains(key)) {
        fail("undeclared key " + key);
      } else {
        Check(schema["properties"][key], item, at + "." + key, errors, complete);
      }
    }
  }
  if (schema.contains("items"))
    for (size_t i = 0; i < value.size(); ++i)
      Check(schema["items"], value[i], at + "[" + std::to_string(i) + "]", errors, complete);
}

std::vector<std::string> Errors(const std::string& schemaName, const Json& document, bool complete = true) {
  const Json schema =
      Json::parse(ReadText(std::string(EDQSR_SOURCE_DIR) + "/schema/" + schemaName + ".schema.json"));
  std::vector<std::string> errors;
  Check(schema, document, "$", errors, complete);
  return errors;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

ProgramResult Edqsr(const TempDir& dir, const std::vector<std::string>& args) {
  return RunEdqsr(dir.Path(), dir.Path(), args);
}

TEST(DataFormat, DumpAndDiffHoldToTheirSchemas) {
  TempDir dir;
  demo::WriteDemoGame(dir.Path());
  std::vector<uint8_t> odd(kMinSaveGameSize, 0xFF);  // every value outside its table
  odd[0] = 'Z';
  odd[25000] = 0;  // between the records: a saved game, not a text
  dir.Write("ODD.GAM", odd);
  for (const char* save : {"SAVE1.GAM", "ODD.GAM"}) {
    SCOPED_TRACE(save);
    const ProgramResult dump = Edqsr(dir, {"--dump", save});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(Joined(Errors("dump", Json::parse(dump.out))), "");
  }
  // One record, some keys: what there is holds to the schema.
  const ProgramResult some =
      Edqsr(dir, {"--dump", "--fields", "number,planetTypeName", "planet:*", "SAVE1.GAM"});
  ASSERT_EQ(some.status, 0) << some.err;
  EXPECT_EQ(Joined(Errors("dump", Json::parse(some.out), false)), "");
  EXPECT_NE(Joined(Errors("dump", Json::parse(some.out))), "");

  // A diff with a name, a number with a table, a value outside it, and other bytes.
  const std::vector<uint8_t> before = dir.Read("SAVE1.GAM");
  const ProgramResult set =
      Edqsr(dir, {"--set", "--format", "json", "planet:2.name=Vexmoor", "design:1.armour=3",
                  "research:1.pointsLeft+=5", "treasury=7", "SAVE1.GAM"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(Joined(Errors("diff", Json::parse(set.out), false)), "");
  std::vector<uint8_t> after = dir.Read("SAVE1.GAM");
  after[2 * kPlanetRecordSize + 32] = 0x7F;  // planet 3's type
  after[55000] ^= 1;
  dir.Write("NEW.GAM", after);
  dir.Write("OLD.GAM", before);
  const ProgramResult diff = Edqsr(dir, {"--diff", "--format", "json", "OLD.GAM", "NEW.GAM"});
  ASSERT_EQ(diff.status, 1) << diff.err;
  const Json d = Json::parse(diff.out);
  EXPECT_EQ(Joined(Errors("diff", d, false)), "");
  EXPECT_EQ(d["changes"].size(), 5u) << diff.out;

  // The check itself sees a wrong document.
  Json wrong = d;
  wrong["changes"][0].erase("field");
  wrong["changes"][1]["old"] = nullptr;
  wrong["surplus"] = 1;
  wrong["formatVersion"] = 2;
  EXPECT_EQ(Errors("diff", wrong, false).size(), 4u) << Joined(Errors("diff", wrong, false));
}

// The manual page's list of the keys --set takes is the program's own table.
TEST(DataFormat, ManualPageListsTheKeysOfTheFieldTable) {
  const std::string page = ReadText(std::string(EDQSR_SOURCE_DIR) + "/man/edqsr.1.in");
  const size_t from = page.find(".SS \"Field keys\"");
  ASSERT_NE(from, std::string::npos);
  const struct {
    const char* kind;
    RecordKind record;
    bool named;
  } kinds[] = {{"planet", RecordKind::kPlanet, true},
               {"design", RecordKind::kDesign, true},
               {"research", RecordKind::kResearch, false},
               {"treasury", RecordKind::kTreasury, false}};
  for (const auto& k : kinds) {
    std::string keys = k.named ? "name" : "";
    for (const NamedField& nf : NumericFields(k.record))
      keys += (keys.empty() ? "" : ", ") + std::string(nf.key);
    // The text lines after ".B KIND", up to the next request.
    const std::string head = ".TP\n.B " + std::string(k.kind) + "\n";
    size_t at = page.find(head, from);
    ASSERT_NE(at, std::string::npos) << k.kind;
    std::string listed;
    for (at += head.size(); at < page.size() && page[at] != '.';) {
      const size_t end = page.find('\n', at);
      listed += (listed.empty() ? "" : " ") + page.substr(at, end - at);
      at = end + 1;
    }
    EXPECT_EQ(listed, keys) << k.kind;
  }
}

}  // namespace

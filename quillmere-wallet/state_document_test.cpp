#include "quillmere-wallet/state_document.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace quillmere::wallet;

namespace {

Bytes32 filled(std::uint8_t v) {
  Bytes32 b;
  b.fill(v);
  return b;
}

std::string golden() {
  std::ifstream in(std::string(QM_SOURCE_DIR) + "/quillmere-wallet/testdata/state_document_golden.json",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The records behind testdata/state_document_golden.json, whose layout was
// produced by an independent pretty-printer (two-space indent).
WalletFile golden_file() {
  WalletFile f;
  OwnedOutput o;
  for (std::size_t i = 0; i < 32; ++i) o.commit[i] = static_cast<std::uint8_t>(i);
  o.value = 5;
  o.blind_hex = "ab";
  o.key_offset_hex = "cd";
  o.memo = "tab\there \"q\" \\ /\xC3\xA9\xE2\x80\x94\x01\x1f";
  o.height = 7;
  o.spent = false;
  o.is_coinbase = true;
  f.outputs.push_back(o);
  f.scanned_to = 100;
  HistoryEntry sent;
  sent.direction = Direction::Sent;
  sent.amount = 1;
  sent.fee = 2;
  sent.txid = "t";
  sent.timestamp = 3;
  sent.spent_commits = {filled(9)};
  HistoryEntry mined;
  mined.direction = Direction::Mined;
  mined.amount = UINT64_MAX;
  mined.memo = "line\nnext\r\b\f";
  mined.height = 12;
  mined.txid = "u";
  mined.timestamp = 4;
  f.history = {sent, mined};
  f.birth_height = 90;
  return f;
}

}  // namespace

TEST(StateDocumentWrite, NewWalletIsSixLines) {
  EXPECT_EQ(write_state_document(WalletFile{}),
            "{\n"
            "  \"outputs\": [],\n"
            "  \"scanned_to\": 0,\n"
            "  \"history\": [],\n"
            "  \"birth_height\": 0\n"
            "}");
}

TEST(StateDocumentWrite, MatchesTheReferenceLayoutByteForByte) {
  const std::string expected = golden();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(write_state_document(golden_file()), expected);
}

TEST(StateDocumentWrite, IllFormedMemoBytesBecomeReplacementCharacters) {
  WalletFile f;
  HistoryEntry e;
  e.memo = std::string(
      "a\xFF"
      "b\xE2\x80",
      5);  // a stray byte and a cut sequence
  f.history.push_back(e);
  const std::string doc = write_state_document(f);
  EXPECT_NE(doc.find("\"memo\": \"a\xEF\xBF\xBD"
                     "b\xEF\xBF\xBD\""),
            std::string::npos)
      << doc;
  auto back = read_state_document(doc);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->history[0].memo,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

TEST(StateDocumentRead, RoundTripsWhatItWrites) {
  const WalletFile f = golden_file();
  auto back = read_state_document(write_state_document(f));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, f);
  auto from_golden = read_state_document(golden());
  ASSERT_TRUE(from_golden);
  EXPECT_EQ(*from_golden, f);
}

TEST(StateDocumentRead, UnreadableDocuments) {
  const std::string out7 = R"(["commit", 1, "b", "k", "m", 2, false])";  // commit not an array
  const std::string zeros31 = "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
  const std::string zeros32 = "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
  const std::string zeros33 = "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
  const std::string big32 = "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,256]";
  auto with_output = [](const std::string& output) {
    return "{\"outputs\": [" + output + "], \"scanned_to\": 1}";
  };
  auto with_entry = [](const std::string& entry) {
    return "{\"outputs\": [], \"scanned_to\": 1, \"history\": [" + entry + "]}";
  };
  auto entry_with_direction = [&](const std::string& d) {
    return with_entry(R"({"direction": )" + d +
                      R"(, "amount": 1, "fee": 0, "memo": "", "txid": "t", "timestamp": 0})");
  };
  std::string deep = "{\"outputs\": [], \"scanned_to\": 1, \"x\": ";
  deep += std::string(200, '[') + std::string(200, ']') + "}";

  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"white space only", " \n"},
      {"not JSON", "not json"},
      {"a number", "7"},
      {"null", "null"},
      {"no scanned_to", R"({"outputs": []})"},
      {"no outputs", R"({"scanned_to": 1})"},
      {"repeated outputs", R"({"outputs": [], "outputs": [], "scanned_to": 1})"},
      {"repeated birth_height", R"({"outputs": [], "scanned_to": 1, "birth_height": 1, "birth_height": 2})"},
      {"byte-order mark", "\xEF\xBB\xBF{\"outputs\": [], \"scanned_to\": 1}"},
      {"trailing text", R"({"outputs": [], "scanned_to": 1} x)"},
      {"two documents", R"({"outputs": [], "scanned_to": 1}{})"},
      {"trailing comma", R"({"outputs": [], "scanned_to": 1,})"},
      {"trailing comma in array", R"([[], 1,])"},
      {"negative", R"({"outputs": [], "scanned_to": -1})"},
      {"minus zero", R"({"outputs": [], "scanned_to": -0})"},
      {"fraction", R"({"outputs": [], "scanned_to": 1.0})"},
      {"exponent", R"({"outputs": [], "scanned_to": 1e3})"},
      {"leading zero", R"({"outputs": [], "scanned_to": 01})"},
      {"above 64 bits", R"({"outputs": [], "scanned_to": 18446744073709551616})"},
      {"text for a number", R"({"outputs": [], "scanned_to": "5"})"},
      {"null for a number", R"({"outputs": [], "scanned_to": null})"},
      {"outputs not an array", R"({"outputs": {}, "scanned_to": 1})"},
      {"wallet array of one", "[[]]"},
      {"wallet array of five", "[[], 1, [], 0, 0]"},
      {"commit not an array", with_output(out7)},
      {"commit of 31", with_output("[" + zeros31 + ", 1, \"b\", \"k\", \"m\", 2, false]")},
      {"commit of 33", with_output("[" + zeros33 + ", 1, \"b\", \"k\", \"m\", 2, false]")},
      {"commit byte 256", with_output("[" + big32 + ", 1, \"b\", \"k\", \"m\", 2, false]")},
      {"output of six", with_output("[" + zeros32 + ", 1, \"b\", \"k\", \"m\", 2]")},
      {"output of nine", with_output("[" + zeros32 + ", 1, \"b\", \"k\", \"m\", 2, false, true, 1]")},
      {"output lacks spent", with_output("{\"commit\": " + zeros32 +
                                         ", \"value\": 1, \"blind_hex\": \"\", \"key_offset_hex\": \"\", "
                                         "\"memo\": \"\", \"height\": 0}")},
      {"spent as 1", with_output("[" + zeros32 + ", 1, \"b\", \"k\", \"m\", 2, 1]")},
      {"null memo", with_output("[" + zeros32 + ", 1, \"b\", \"k\", null, 2, false]")},
      {"entry of six", with_entry(R"(["sent", 1, 0, "", null, "t"])")},
      {"entry of nine", with_entry(R"(["sent", 1, 0, "", null, "t", 0, [], 1])")},
      {"direction pending", entry_with_direction("\"pending\"")},
      {"direction upper case", entry_with_direction("\"Sent\"")},
      {"direction as index", entry_with_direction("1")},
      {"direction object with value", entry_with_direction(R"({"sent": 1})")},
      {"direction object of two", entry_with_direction(R"({"sent": null, "mined": null})")},
      {"direction object unknown", entry_with_direction(R"({"bogus": null})")},
      {"direction empty object", entry_with_direction("{}")},
      {"raw control character",
       "{\"outputs\": [], \"scanned_to\": 1, \"history\": [[\"sent\", 1, 0, \"a\x01\", "
       "null, \"t\", 0]]}"},
      {"lone surrogate in a memo", with_entry(R"(["sent", 1, 0, "\ud800", null, "t", 0])")},
      {"lone low surrogate", with_entry(R"(["sent", 1, 0, "\udc00x", null, "t", 0])")},
      {"bad escape", with_entry(R"(["sent", 1, 0, "\x41", null, "t", 0])")},
      {"short unicode escape", with_entry(R"(["sent", 1, 0, "\u12", null, "t", 0])")},
      {"unterminated string", R"({"outputs": [], "scanned_to": 1, "x": "abc)"},
      {"malformed unknown value", R"({"outputs": [], "scanned_to": 1, "x": [1,]})"},
      {"bad number in unknown value", R"({"outputs": [], "scanned_to": 1, "x": 1.})"},
      {"bare word in unknown value", R"({"outputs": [], "scanned_to": 1, "x": nul})"},
      {"too deep", deep},
      {"missing colon", R"({"outputs" [], "scanned_to": 1})"},
      {"key not a string", R"({outputs: [], "scanned_to": 1})"},
  };
  for (const auto& [name, text] : cases) EXPECT_FALSE(read_state_document(text)) << name;
}

TEST(StateDocumentRead, ReadableDocuments) {
  auto wallet_array = read_state_document("[[], 7]");
  ASSERT_TRUE(wallet_array);
  EXPECT_TRUE(wallet_array->outputs.empty());
  EXPECT_EQ(wallet_array->scanned_to, 7u);
  EXPECT_TRUE(wallet_array->history.empty());
  EXPECT_EQ(wallet_array->birth_height, 0u);

  auto full_array = read_state_document(R"([[], 7, [["mined", 1, 0, "", 3, "t", 0]], 5])");
  ASSERT_TRUE(full_array);
  EXPECT_EQ(full_array->birth_height, 5u);
  ASSERT_EQ(full_array->history.size(), 1u);
  EXPECT_EQ(full_array->history[0].height, 3u);
  EXPECT_TRUE(full_array->history[0].spent_commits.empty());

  auto spaced = read_state_document(" \t\r\n{\"outputs\":[],\"scanned_to\":18446744073709551615} \n");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->scanned_to, UINT64_MAX);

  auto unknown = read_state_document(
      R"({"version": 3, "outputs": [], "extra": {"a": [1, -2.5e-3, true, null, "\ud800", {"b": {}}]},)"
      R"( "scanned_to": 4, "extra": 1})");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->scanned_to, 4u);

  // An unknown key is skipped whatever its escapes, exactly as a skipped value
  // is, also inside a record; a lone surrogate never matches a known name.
  const std::pair<const char*, std::string> odd_keys[] = {
      {"lone low surrogate", R"({"outputs": [], "ext\udc00ra": {"a": 1}, "scanned_to": 4})"},
      {"lone high surrogate", R"({"outputs": [], "\ud800": [], "scanned_to": 4})"},
      {"high surrogate before another escape", R"({"outputs": [], "\ud800\u0041": 1, "scanned_to": 4})"},
      {"in an entry", R"({"outputs": [], "scanned_to": 4, "history": [{"direction": "sent", "amount": 1,)"
                      R"( "fee": 2, "memo": "", "txid": "t", "timestamp": 0, "x\udfff": null}]})"},
  };
  for (const auto& [name, text] : odd_keys) {
    auto read = read_state_document(text);
    ASSERT_TRUE(read) << name;
    EXPECT_EQ(read->scanned_to, 4u) << name;
  }
  // Turned into U+FFFD, a surrogate escape cannot stand in for a known key.
  auto near_key = read_state_document(R"({"outputs": [], "scanned_to": 4, "scanned_to\udc00": 5})");
  ASSERT_TRUE(near_key);
  EXPECT_EQ(near_key->scanned_to, 4u);
  EXPECT_FALSE(read_state_document(
      R"({"outputs": [], "scanned_to": 1, "history": [{"direction": {"sent\udc00": null}, "amount": 1,)"
      R"( "fee": 0, "memo": "", "txid": "t", "timestamp": 0}]})"));

  auto escaped_key = read_state_document(R"({"outputs": [], "scanned\u005fto": 9})");
  ASSERT_TRUE(escaped_key);
  EXPECT_EQ(escaped_key->scanned_to, 9u);

  const std::string zeros32 = "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,255]";
  auto defaults = read_state_document(
      "{\"outputs\": [{\"commit\": " + zeros32 +
      R"(, "value": 1, "blind_hex": "zz", "key_offset_hex": "", "memo": "\ud83d\ude00\/", "height": 2,)"
      R"( "spent": true, "unknown": [1]}, [)" +
      zeros32 +
      R"(, 3, "b", "k", "", 4, false]], "scanned_to": 1, "history": [)"
      R"({"direction": {"sent": null}, "amount": 1, "fee": 2, "memo": "", "txid": "t", "timestamp": 0},)"
      R"( {"direction": "received", "amount": 1, "fee": 0, "memo": "", "height": null, "txid": "u",)"
      R"( "timestamp": 0, "spent_commits": [)" +
      zeros32 + R"(]}, ["mined", 1, 0, "", null, "v", 0]]})");
  ASSERT_TRUE(defaults);
  ASSERT_EQ(defaults->outputs.size(), 2u);
  EXPECT_EQ(defaults->outputs[0].commit[31], 255);
  EXPECT_EQ(defaults->outputs[0].blind_hex, "zz");  // checked only when spent
  EXPECT_EQ(defaults->outputs[0].memo, "\xF0\x9F\x98\x80/");
  EXPECT_FALSE(defaults->outputs[0].is_coinbase);
  EXPECT_TRUE(defaults->outputs[0].spent);
  EXPECT_FALSE(defaults->outputs[1].is_coinbase);
  ASSERT_EQ(defaults->history.size(), 3u);
  EXPECT_EQ(defaults->history[0].direction, Direction::Sent);
  EXPECT_FALSE(defaults->history[0].height);
  EXPECT_TRUE(defaults->history[0].spent_commits.empty());
  EXPECT_FALSE(defaults->history[1].height);
  EXPECT_EQ(defaults->history[1].spent_commits.size(), 1u);
  EXPECT_EQ(defaults->history[2].direction, Direction::Mined);
  EXPECT_FALSE(defaults->history[2].height);
  EXPECT_EQ(defaults->birth_height, 0u);
}

// bv_coverage run on small packed data in a scratch folder: every language
// the packages ship is read, whichever the game would choose.
#include "RunCommand.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status = -1; // the exit code; -1 when the tool did not exit by itself
    std::string out;
    std::string err;
};

// A file that can't be opened gives an empty string, so callers can't tell it from an empty file.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the folders on the way and replaces an existing file.
void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Runs the command with "folder" as its current folder, which must exist: if "cd" fails, the
// command after "&&" is not run. Standard error goes to a file, to keep it apart from the output.
// Each run in the same folder overwrites that file, so it is read back at once.
ToolRun run(const std::string& command, const fs::path& folder) {
    const fs::path err = folder / "stderr.txt";
    const std::string line = "cd \"" + folder.string() + "\" && " + command + " 2>\"" + err.string() + "\"";
    const test_kit::CommandRun command_run = test_kit::run_command(line);
    ToolRun result;
    result.status = command_run.status;
    result.out = command_run.out;
    result.err = read_text(err);
    return result;
}

// A hall with a ring in the common folder and a note only the German folder
// holds; the German properties alone set a mark. Files are "<package
// folder>/<path>", each package folder packed under its own name.
std::map<std::string, std::string> small_demo() {
    // The pictures hold plain words, as only their paths matter here. The note's type stands in
    // the common level file, but its picture is in "data_de" alone.
    return {
        {"xml/scenario.xml", "<root><brisvale><scenario><scenes><hall/></scenes></scenario></brisvale></root>"},
        {"xml/levels/hall.xml", "<root><scenes><hall><objects><ring object_type=\"item_by_name\"/>"
                                "<note object_type=\"container\"/></objects></hall></scenes></root>"},
        {"xml/properties.xml", "<root/>"},
        {"xml_en/properties_en.xml", "<root/>"},
        {"xml_en/en.xml", "<root/>"},
        {"xml_en/default_scores_en.xml", "<root/>"},
        {"xml_de/properties_de.xml", "<root><scenes><hall><sign actions=\"set_mark_1\"/></hall></scenes></root>"},
        {"xml_de/de.xml", "<root/>"},
        {"xml_de/default_scores_de.xml", "<root/>"},
        {"data/objects/hall/ring.png", "ring"},
        {"data_de/objects/hall/note.png", "note"},
    };
}

class CoverageTool : public ::testing::Test {
protected:
    // Packs the files into scratch/packages and runs the tool there (the
    // game's language file, naming English, beside it), listing every name.
    ToolRun check(const std::map<std::string, std::string>& files) {
        // An empty path would make every folder below relative to the current one.
        EXPECT_FALSE(scratch_.path().empty());
        const fs::path root = scratch_.path();
        for (const auto& [name, text] : files) write_text(root / "sources" / name, text);
        // Made beforehand, because the pack tool is given file names inside it.
        fs::create_directories(root / "packages");
        // Each top folder becomes one package: "sources/xml_de" is packed as "packages/xml_de.pak"
        // with the prefix "xml_de", so its files keep names such as "xml_de/de.xml".
        for (const auto& entry : fs::directory_iterator(root / "sources")) {
            const std::string folder = entry.path().filename().string();
            const ToolRun packed = run(std::string("\"") + BV_PAK_TOOL + "\" pack \"" + entry.path().string() + "\" \"" +
                                       (root / "packages" / (folder + ".pak")).string() + "\" --prefix " + folder,
                                   root);
            EXPECT_EQ(packed.status, 0) << packed.err;
        }
        // This also creates the "run" folder, which the last command needs as its current folder.
        write_text(root / "run" / "language_id.xml", "<root><language lang=\"en\"/></root>");
        write_text(root / "exceptions.txt", "# none\n");
        return run(std::string("\"") + BV_COVERAGE_TOOL + "\" --packages \"" + (root / "packages").string() +
                       "\" --exceptions \"" + (root / "exceptions.txt").string() + "\" --list",
                   root / "run");
    }

    test_kit::ScratchFolder scratch_{"bv_coverage_tool"};
};

TEST_F(CoverageTool, CountsUsesThatOnlyAnotherLanguagesDataHolds) {
    const ToolRun result = check(small_demo());
    // The code knows far more names than the small data uses.
    EXPECT_EQ(result.status, 1) << result.err;
    // The node "set_mark_1" counts as "set_mark", and the place keeps the full node name. The
    // language file names English, so this line shows that German data is read too.
    EXPECT_NE(result.out.find("used     set_mark  (xml_de/properties_de.xml: root/scenes/hall/sign/set_mark_1)"),
              std::string::npos)
        << result.out;
    // The "(data_de)" at the end says that only this folder holds the object's picture.
    EXPECT_NE(result.out.find("used     container  (xml/levels/hall.xml: hall/note (data_de))"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("used     item_by_name  (xml/levels/hall.xml: hall/ring)"), std::string::npos)
        << result.out;
    // A used name must not be reported as unused as well.
    EXPECT_EQ(result.err.find("action \"set_mark\""), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("object \"container\""), std::string::npos) << result.err;
    // Shows that unused names are looked for at all, without which the two checks above would
    // prove nothing.
    EXPECT_NE(result.err.find("action \"set_hint\" is never used"), std::string::npos) << result.err;
}

TEST_F(CoverageTool, NamesADamagedOrMissingFileOfAnyLanguage) {
    struct Row {
        const char* file;
        const char* text; // null: the file is left out
    };
    // In turn: elements left open, the file left out, an attribute's quote left open, an empty
    // file, and a start tag cut short. The tool gives the same message for all of them.
    const Row rows[] = {
        {"xml_de/properties_de.xml", "<root><scenes><hall>"},
        {"xml_de/properties_de.xml", nullptr},
        {"xml_de/de.xml", "<root><texts a=\"1></root>"},
        {"xml_de/default_scores_de.xml", ""},
        {"xml_en/properties_en.xml", "<root"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::map<std::string, std::string> files = small_demo();
        if (row.text)
            files[row.file] = row.text;
        else
            files.erase(row.file);
        std::error_code error;
        // Each row needs an empty folder. The first row leaves a damaged properties_de.xml in
        // "sources", and the second, which leaves that file out, would otherwise pack the old one.
        fs::remove_all(scratch_.path(), error);
        // Needed again at once, as the tools run with this folder as their current one.
        fs::create_directories(scratch_.path());
        const ToolRun result = check(files);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(std::string("bv_coverage: ") + row.file + " is missing or not well-formed"),
                  std::string::npos)
            << result.err;
    }
}

TEST_F(CoverageTool, WantsALanguage) {
    std::map<std::string, std::string> files = small_demo();
    // Drops the files whose path begins with "xml_". erase() returns the next valid iterator, so
    // the loop must not advance after it. "xml/" stays, and so does "data_de/", which shows that a
    // picture folder alone doesn't count as a language.
    for (auto it = files.begin(); it != files.end();)
        it = it->first.rfind("xml_", 0) == 0 ? files.erase(it) : std::next(it);
    const ToolRun result = check(files);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("the packages hold no language folder"), std::string::npos) << result.err;
}

} // namespace

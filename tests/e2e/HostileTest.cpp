// Hostile input to the real executable, one table per class: options, scripts, save states and
// content faults, each row with the message it must print and the exit code it must give.
// Whatever the input, nothing crashes, nothing hangs (the CTest timeout of this binary catches
// a hang) and no save is lost.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "e2e/Run.h"
#include "platform/store/DataDirectoryLock.h"

namespace {

namespace fs = std::filesystem;

std::string Content() {
    return std::string(SANDART_SOURCE_DIR) + "/content";
}

// Moves on by one character after each match, so overlapping matches count too. The tests use it
// to ask for exactly one line, or for a message said exactly once.
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Changes the first match only. If the text is no longer in the file the test fails here;
// otherwise the row would go on with healthy content and blame the game for not complaining. The
// ASSERT leaves only this function, and it needs the void return type.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = e2e::ReadFile(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::trunc) << text;
}

// ---- options ----------------------------------------------------------------------------------

struct OptionFault {
    const char* name;
    std::string arguments; // "@DIR" is the scratch folder
    // Part of the output, not all of it; @DIR is filled in here too.
    std::string expected;
};

// Several rows sit just outside a limit: 18446744073709551616 is 2^64, one more than a 64-bit
// unsigned number can hold, and 309 nines are past the largest double, about 1.8e308. That last
// row also shows that a long value is cut short in the message.
const OptionFault kOptionFaults[] = {
    {"NotANumber", "--seed abc", "sandart: --seed: \"abc\" is not a number; see sandart --help"},
    {"NegativeSeed", "--seed -1", "--seed: \"-1\" is out of range (0 to 18446744073709551615)"},
    {"SeedPastSixtyFourBits", "--seed 18446744073709551616",
     "--seed: \"18446744073709551616\" is out of range (0 to 18446744073709551615)"},
    {"HugeMaxFrames", "--max-frames 99999999999999999999",
     "--max-frames: \"99999999999999999999\" is out of range (1 to 1000000000)"},
    {"ThreeHundredDigits", "--level " + std::string(309, '9'),
     "--level: \"9999999999999999999999999999999999999999...\" is out of range (1 to 2147483647)"},
    {"HexLevel", "--level 0x10", "--level: \"0x10\" is not a number"},
    {"ExponentCycles", "--cycles 1e3", "--cycles: \"1e3\" is not a number"},
    {"SceneOutOfRange", "--scene 3", "--scene: \"3\" is out of range (0 to 2)"},
    {"ScreenshotHeadless", "--screenshot @DIR/x.png",
     "--screenshot: a headless run draws no pictures; drop --headless"},
    {"EmptyDataDir", "--data-dir ''", "--data-dir: an empty path"},
    {"EmptyContentDir", "--content-dir ''", "--content-dir: an empty path"},
    {"UnwritableTrace", "--trace @DIR/no/such/folder/t.jsonl",
     "--trace @DIR/no/such/folder/t.jsonl: cannot be written: No such file or directory"},
};

class OptionFaultTest : public ::testing::TestWithParam<OptionFault> {};

TEST_P(OptionFaultTest, IsOneLineAndExitCodeTwo) {
    const auto dir = e2e::Scratch(std::string("option-") + GetParam().name);
    // Fills in every @DIR, in the arguments and in the expected text alike, since the
    // UnwritableTrace message repeats the path. Each search starts again from the front, so the
    // loop ends only if the scratch path does not contain @DIR itself.
    auto fill = [&](std::string text) {
        for (size_t at; (at = text.find("@DIR")) != std::string::npos;) {
            text.replace(at, 4, dir.string());
        }
        return text;
    };
    // --headless is part of every row's command, and it is what makes the ScreenshotHeadless row
    // an error.
    const e2e::RunResult r =
        e2e::Run("--headless --content-dir " + Content() + " --data-dir " +
                     (dir / "data").string() + " " + fill(GetParam().arguments),
                 dir);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(fill(GetParam().expected)), std::string::npos) << r.output;
    // One newline in the whole output means the reason is printed once, with no second message or
    // usage text after it.
    EXPECT_EQ(Count(r.output, "\n"), 1u) << "one line: " << r.output;
    EXPECT_FALSE(fs::exists(dir / "data" / "save.sqlite")) << "a refused run saves nothing";
}

INSTANTIATE_TEST_SUITE_P(Table, OptionFaultTest, ::testing::ValuesIn(kOptionFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- scripts ----------------------------------------------------------------------------------

struct ScriptFault {
    const char* name;
    // Gets the scratch folder and may write there first. It returns a path, not text, so a row can
    // also name something that is no ordinary file, such as /dev/zero.
    std::function<std::string(const fs::path& dir)> make; // returns the --script path
    std::string expected;
};

// The stream is a temporary that closes at the end of its statement, so the text is fully on disk
// before the path is handed out.
std::string Script(const fs::path& dir, const std::string& text) {
    std::ofstream(dir / "s.script") << text;
    return (dir / "s.script").string();
}

// The rows go from files that must not be read as scripts, through limits on size, to numbers that
// do not fit. TooLarge writes 2097152 characters and a newline against a limit of 1048576 bytes.
// The frame in FrameOverflow is 2^63 - 1024, which still fits a signed 64-bit integer, so it is
// the limit of 1000000000 that turns it down.
const ScriptFault kScriptFaults[] = {
    {"Fifo",
     [](const fs::path& dir) {
         ::mkfifo((dir / "fifo").c_str(), 0600);
         // Nobody opens this pipe for writing, so an ordinary open for reading would wait forever
         // instead of giving the message.
         return (dir / "fifo").string();
     },
     "/fifo: is not a regular file"},
    {"EndlessDevice", [](const fs::path&) { return std::string("/dev/zero"); },
     "--script /dev/zero: is not a regular file"},
    {"TooLarge", [](const fs::path& dir) { return Script(dir, std::string(2 << 20, '#') + "\n"); },
     "s.script: longer than 1048576 bytes, the most a script may be"},
    {"LongLine",
     [](const fs::path& dir) { return Script(dir, "f1 up\nf2 up " + std::string(2000, 'x')); },
     "s.script:2: line longer than 1000 characters"},
    {"EndlessDrag", [](const fs::path& dir) { return Script(dir, "f1 drag 0 0 1 1 100000000\n"); },
     "s.script:1: drag: 100000000 frames is longer than the longest gesture, 36000 frames"},
    {"TooManyActions",
     [](const fs::path& dir) {
         std::string text;
         for (int i = 0; i < 4; ++i) {
             text += "f1 drag 0 0 1 1 30000\n";
         }
         return Script(dir, text);
     },
     "s.script:4: more than 100000 actions in one script"},
    {"FrameOverflow", [](const fs::path& dir) { return Script(dir, "f9223372036854774784 up\n"); },
     "s.script:1: frame 9223372036854774784 is outside 1 to 1000000000"},
    {"FrameNotFinite", [](const fs::path& dir) { return Script(dir, "f1e300 up\n"); },
     "s.script:1: expected a time (f<frame> or <seconds>s), got \"f1e300\""},
    {"SecondsOverflow", [](const fs::path& dir) { return Script(dir, "1e300s up\n"); },
     "s.script:1: time 1e300s is past frame 1000000000"},
    {"CoordinateOverflow", [](const fs::path& dir) { return Script(dir, "f1 down 1e300 5\n"); },
     "s.script:1: down: expected <x> <y>"},
    {"CallArgumentOverflow",
     [](const fs::path& dir) { return Script(dir, "f1 call /GameManager AddMoney 99999999999\n"); },
     "s.script:1: call: argument 99999999999 does not fit in an int"},
    {"CallArgumentNotFinite",
     [](const fs::path& dir) { return Script(dir, "f1 call /GameManager AddMoney 1e300\n"); },
     "s.script:1: call: argument 1e300 is not a finite number"},
};

class ScriptFaultTest : public ::testing::TestWithParam<ScriptFault> {};

TEST_P(ScriptFaultTest, IsFileLineReasonAndExitCodeTwo) {
    const auto dir = e2e::Scratch(std::string("script-") + GetParam().name);
    // The file has to exist before the run starts, and its path goes last on the command line.
    const std::string script = GetParam().make(dir);
    const e2e::RunResult r = e2e::Run("--headless --content-dir " + Content() + " --data-dir " +
                                          (dir / "data").string() + " --script " + script,
                                      dir);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(GetParam().expected), std::string::npos) << r.output;
    EXPECT_EQ(Count(r.output, "\n"), 1u) << "one line: " << r.output;
    EXPECT_FALSE(fs::exists(dir / "data" / "save.sqlite")) << "a refused run saves nothing";
}

INSTANTIATE_TEST_SUITE_P(Table, ScriptFaultTest, ::testing::ValuesIn(kScriptFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- save states --------------------------------------------------------------------------------

/// Runs as a user who does not own the files the row makes, where that takes a switch of user.
std::string AsOtherUser() {
    // Root can open files whatever their permission bits say, so under root the rows that take
    // bits away would show nothing without a change of user.
    if (::geteuid() != 0) {
        return ""; // our own files with their permission bits taken away do the same
    }
    // The answer is put in front of the command, hence the space at its end. An empty answer means
    // no switch is needed, and "unavailable" is a marker the test looks for in order to skip the
    // row.
    return ::access("/usr/bin/setpriv", X_OK) == 0
               ? "/usr/bin/setpriv --reuid=nobody --regid=nogroup --clear-groups "
               : "unavailable";
}

// One state of the data folder at start and what the run must make of it. The level read shows
// whether the old save was used: 4 is the level stored beforehand, 1 is a fresh start.
struct SaveState {
    const char* name;
    std::function<void(const fs::path& data)> make; // turns a healthy save of level 4 into the case
    bool otherUser;       // the run cannot open what root made: as another user
    std::string expected; // said once; empty: nothing is said
    int levelRead;        // what the run starts from
    bool saveUntouched;   // the save's bytes and its folder stay as they were
};

// Makes an empty file and sets its mode afterwards. The order matters, as an ordinary user could
// not open a file for writing once its write bit is gone, and chmod is not narrowed by the umask
// as creation is.
void Companion(const fs::path& file, mode_t mode) {
    std::ofstream(file) << "";
    ::chmod(file.c_str(), mode);
}

// SQLite keeps the -wal and -shm files beside a database in write-ahead mode. When one of them is
// blocked, the save itself is still good, so level 4 must be read and the file left alone. Healthy
// is the row to compare with, and Damaged is the only one that may start over from level 1.
const SaveState kSaveStates[] = {
    {"Healthy", [](const fs::path&) {}, false, "", 4, false},
    {"WalIsADirectory", [](const fs::path& d) { fs::create_directory(d / "save.sqlite-wal"); },
     false, "save.sqlite-wal cannot be opened: it is a directory, not a file", 4, true},
    {"ShmIsADirectory", [](const fs::path& d) { fs::create_directory(d / "save.sqlite-shm"); },
     false, "save.sqlite-shm cannot be opened: it is a directory, not a file", 4, true},
    {"UnreadableWal", [](const fs::path& d) { Companion(d / "save.sqlite-wal", 0); }, true,
     "save.sqlite-wal cannot be opened: Permission denied", 4, true},
    {"UnreadableShm", [](const fs::path& d) { Companion(d / "save.sqlite-shm", 0); }, true,
     "save.sqlite-shm cannot be opened: Permission denied", 4, true},
    {"ReadOnlyWal", [](const fs::path& d) { Companion(d / "save.sqlite-wal", 0444); }, true,
     "save.sqlite-wal is read-only (Permission denied), so no save could be written", 4, true},
    {"ReadOnlySave", [](const fs::path& d) { ::chmod((d / "save.sqlite").c_str(), 0444); }, true,
     "save.sqlite is read-only (Permission denied), so no save could be written", 4, true},
    {"Damaged",
     [](const fs::path& d) {
         // The whole file is replaced by 4096 letters, so the header SQLite looks for is gone and
         // it reports that the file is not a database.
         std::ofstream(d / "save.sqlite", std::ios::trunc) << std::string(4096, 'x');
     },
     false, "was unusable (file is not a database); moved it to", 1, false},
};

class SaveStateTest : public ::testing::TestWithParam<SaveState> {};

// Makes a healthy save with one run, turns it into the row's case, then starts the game again and
// compares what it says, what it reads and what it leaves behind.
TEST_P(SaveStateTest, NothingIsLostAndEachFaultIsSaidOnce) {
    const SaveState& c = GetParam();
    const std::string prefix = c.otherUser ? AsOtherUser() : "";
    if (prefix == "unavailable") {
        GTEST_SKIP() << "no way to run as a user who cannot open root's files";
    }
    const auto dir = e2e::Scratch(std::string("save-") + c.name);
    const fs::path data = dir / "data";
    const std::string common =
        "--headless --content-dir " + Content() + " --data-dir " + data.string();
    // This run stores level 4 as the current user. It must succeed, or the checks below would be
    // about a save that was never made.
    ASSERT_EQ(e2e::Run(common + " --max-frames 1 --level 4", dir).exitCode, 0);
    if (!prefix.empty()) {
        // The folder and the save belong to the other user; what the row adds stays root's.
        ::chmod(dir.c_str(), 0777);
        ::chown(data.c_str(), 65534, 65534);
        ::chown((data / "save.sqlite").c_str(), 65534, 65534);
    }
    c.make(data);
    // Read after the row has made its changes, so the later comparison shows only what the second
    // run did to the file.
    const std::string bytes = e2e::ReadFile(data / "save.sqlite");
    // Saves during the run too: a read-only companion must not fail them one by one.
    std::ofstream(dir / "saves.script") << "f5 call /DataManager DataManager.SetSound false\n"
                                           "f6 call /DataManager DataManager.SetVibration false\n";
    // Only this run gets the prefix. Ten frames are enough to reach the script's calls on frames 5
    // and 6.
    const e2e::RunResult r = e2e::Run(
        common + " --max-frames 10 --script " + (dir / "saves.script").string(), dir, prefix);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The comma after the number closes it, so level 4 cannot be matched by 40.
    EXPECT_NE(
        r.trace.find("\"event\":\"saved_values\",\"level\":" + std::to_string(c.levelRead) + ","),
        std::string::npos)
        << r.trace;
    // An empty text is found everywhere, so a row that expects silence needs a check of its own.
    if (c.expected.empty()) {
        EXPECT_EQ(r.output.find("sandart: cannot"), std::string::npos) << r.output;
    } else {
        // Exactly once, although the script changes two settings during the run: the reason is
        // given at the start and not again for each save.
        EXPECT_EQ(Count(r.output, c.expected), 1u) << r.output;
    }
    EXPECT_EQ(r.output.find("failed"), std::string::npos) << "no save fails later: " << r.output;
    if (c.saveUntouched) {
        // Compared inside EXPECT_TRUE, so a failure prints the message and not the bytes of two
        // databases. The loop below then looks for a file set aside as corrupt, which would mean a
        // good save was taken for a damaged one.
        EXPECT_TRUE(e2e::ReadFile(data / "save.sqlite") == bytes) << "the save is left as it is";
        for (const auto& entry : fs::directory_iterator(data)) {
            EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaveStateTest, ::testing::ValuesIn(kSaveStates),
                         [](const auto& info) { return std::string(info.param.name); });

// Two starts on the same folder: one while the lock is held, which must be refused, and one after
// it is gone, which must work.
TEST(DataDirectoryLockTest, SecondProcessIsRefusedWithExitCodeThree) {
    const auto dir = e2e::Scratch("lock");
    const fs::path data = dir / "data";
    const std::string arguments =
        "--headless --max-frames 3 --content-dir " + Content() + " --data-dir " + data.string();
    {
        // This test's own process holds the directory, as a running game would.
        platform::DataDirectoryLock::Outcome held = platform::DataDirectoryLock::Take(data);
        ASSERT_TRUE(held.lock) << held.message;
        // An accepted run would store the level given here, as the save state test relies on. That
        // is why a missing save.sqlite shows that the refusal came before any write.
        const e2e::RunResult refused = e2e::Run(arguments + " --level 2", dir);
        EXPECT_EQ(refused.exitCode, 3) << refused.output;
        EXPECT_NE(refused.output.find("sandart: the data directory " + data.string() +
                                      " is in use by another copy of the game"),
                  std::string::npos)
            << refused.output;
        EXPECT_FALSE(fs::exists(data / "save.sqlite")) << "the refused copy wrote nothing";
    }
    // The block has ended and the lock with it, so the same folder must now be accepted.
    const e2e::RunResult alone = e2e::Run(arguments, dir);
    EXPECT_EQ(alone.exitCode, 0) << alone.output;
}

// A full disk at start: a small tmpfs, filled, in a mount namespace of the run's own (so it
// goes when the run does). Skipped where mounting is not allowed.
TEST(FullDiskTest, SaysTheDiskIsFullAndWhichFile) {
    const auto dir = e2e::Scratch("full");
    const fs::path disk = dir / "disk";
    fs::create_directories(disk);
    // Opens a single-quoted shell command that is closed only where the full command is put
    // together below, so nothing added in between may contain a single quote. The disk holds 256
    // KiB.
    const std::string mount =
        "unshare -m sh -c 'mount -t tmpfs -o size=256k tmpfs " + disk.string() + " && ";
    // Asks for 1000000 bytes on a disk of 262144, so head fails once the disk is full. That
    // failure is intended: its message is thrown away, and the semicolon, unlike &&, lets the next
    // command run anyway.
    const std::string fill = "head -c 1000000 /dev/zero > " + disk.string() + "/fill 2>/dev/null; ";
    // A trial mount in a namespace of its own, which disappears when the command ends. If it
    // fails, the test is skipped, since a refused mount says nothing about the game.
    if (std::system(("unshare -m sh -c 'mount -t tmpfs tmpfs " + disk.string() + "' 2>/dev/null")
                        .c_str()) != 0) {
        GTEST_SKIP() << "cannot mount a small file system here";
    }
    // The command is built by hand because the game has to run inside the shell that did the
    // mount; the small disk is not visible from outside it.
    const std::string sandart = std::string(SANDART_EXE) +
                                " --headless --max-frames 3 --content-dir " + Content() +
                                " --data-dir " + disk.string() + "/data";
    // A first start on the full disk, and a start of an existing save once the disk filled up.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing save" : "first start");
        // Each pass mounts a new, empty disk, so the existing save must be made within the same
        // command, before the disk is filled. Its output is dropped so that only the second start
        // is judged.
        const std::string before = existing ? sandart + " --level 5 >/dev/null 2>&1; " : "";
        // The order is mount, perhaps a first save, fill, then the run under test, whose errors
        // join its output in the pipe.
        const std::string command = mount + before + fill + sandart + " 2>&1'";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        std::string output;
        char buffer[4096];
        // Reads to the end of the output before closing the pipe. Closing early could cut the game
        // off in the middle of a write.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        // The shell ends with the status of its last command, which is the game, so 0 means that
        // it ran to its end in spite of the full disk.
        const int status = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        EXPECT_NE(
            output.find("the disk is full: cannot write " + disk.string() + "/data/save.sqlite"),
            std::string::npos)
            << output;
        // This is SQLite's own general wording, which would not tell the player what to do. The
        // next check uses the phrase from the Damaged row: a save that cannot be written must not
        // be set aside as broken.
        EXPECT_EQ(output.find("disk I/O error"), std::string::npos) << output;
        EXPECT_EQ(output.find("moved it to"), std::string::npos) << "a full disk is no damage";
    }
}

// ---- content faults -----------------------------------------------------------------------------

struct ContentFault {
    const char* name;
    // Changes a private copy of the content folder, so a row may delete or damage whatever it
    // likes.
    std::function<void(const fs::path& content)> make;
    std::string runArguments; // after the common ones
    // 0 for faults that a headless run does not meet; --validate must still find those.
    int runExit;
    std::string runMessage;      // empty: nothing to see
    std::string validateMessage; // what --validate says (it exits 1)
};

// Relative to the content folder. Many rows damage this level because a run with a fresh save
// builds it, so they need no further arguments.
const fs::path kLevel = "levels/level-1.json";

// Each row gives two messages because the same damage is met in two ways: by a run that loads what
// it needs, and by --validate. The two can differ, as with the fifo, where the run names the scene
// and --validate the file.
const ContentFault kContentFaults[] = {
    {"TruncatedJson",
     [](const fs::path& c) { fs::resize_file(c / kLevel, fs::file_size(c / kLevel) / 2); }, "", 1,
     "content failed to load, the game cannot go on: content/levels/level-1.json:",
     "content/levels/level-1.json:"},
    {"WrongType",
     [](const fs::path& c) {
         // The file is still valid JSON, so the message can name the component and the field.
         Replace(c / kLevel, "\"activeKnifeIndex\": 0", "\"activeKnifeIndex\": \"zero\"");
     },
     "", 1, "PlayerManager.activeKnifeIndex: expected int, got \"zero\"",
     "/Level: PlayerManager.activeKnifeIndex: expected int"},
    {"NotANumber",
     [](const fs::path& c) {
         // JSON has no NaN, so reading stops at the syntax, before any field is looked at, and the
         // message names the file instead of the field.
         Replace(c / kLevel, "\"activeKnifeIndex\": 0", "\"activeKnifeIndex\": NaN");
     },
     "", 1, "content/levels/level-1.json:", "not valid JSON"},
    {"Infinity",
     [](const fs::path& c) {
         Replace(c / kLevel, "\"activeKnifeIndex\": 0", "\"activeKnifeIndex\": Infinity");
     },
     "", 1, "content/levels/level-1.json:", "not valid JSON"},
    {"NumberPastDouble",
     [](const fs::path& c) { Replace(c / kLevel, "[0, -0.35, 5.5]", "[0, -0.35, 1e400]"); }, "", 1,
     "content/levels/level-1.json: not usable JSON",
     "content/levels/level-1.json: not usable JSON"},
    {"DanglingId",
     [](const fs::path& c) { Replace(c / kLevel, "\"#sliceRayPoint\"", "\"#nowhere\""); }, "", 1,
     "dangling reference \"#nowhere\"", "dangling reference \"#nowhere\""},
    {"UnknownField",
     [](const fs::path& c) {
         // The known field keeps its good value, so the extra one beside it is the only thing
         // wrong.
         Replace(c / kLevel, "\"activeKnifeIndex\": 0", "\"activeKnifeIndex\": 0, \"colour\": 1");
     },
     "", 1, "PlayerManager.colour: unknown field", "PlayerManager.colour: unknown field"},
    {"DotDotPath",
     [](const fs::path& c) {
         // The copied folder is itself called content, so this path leads back to a material that
         // exists. The row therefore tests that the dots are refused, not that a file is missing.
         Replace(c / kLevel, "\"materials/level-glass\"", "\"../content/materials/level-glass\"");
     },
     "", 1, "may not contain \".\" or \"..\"", "may not contain \".\" or \"..\""},
    {"ZeroScale",
     [](const fs::path& c) {
         // The text replaced includes the closing brace, so that the scale ends up inside the same
         // transform.
         Replace(c / kLevel, "\"transform\": {\"position\": [0, 5.2, 0]}",
                 "\"transform\": {\"position\": [0, 5.2, 0], \"scale\": 0}");
     },
     "", 1, "/Level: transform.scale: each axis must be from 0.0001 to 10000",
     "transform.scale: each axis must be from"},
    {"HugeScale",
     [](const fs::path& c) {
         // 1e38 is still a finite float, as the largest is about 3.4e38. A check for infinity
         // would let it through, so it takes the upper limit of 10000 to stop it.
         Replace(c / kLevel, "\"transform\": {\"position\": [0, 5.2, 0]}",
                 "\"transform\": {\"position\": [0, 5.2, 0], \"scale\": [1, 1e38, 1]}");
     },
     "", 1, "transform.scale: each axis must be from", "transform.scale: each axis must be from"},
    {"DeepMaterial",
     [](const fs::path& c) {
         // The brackets balance, so the syntax is right and only the depth is wrong: 30000 levels
         // where 64 are allowed.
         Replace(c / "materials/level-glass.json", "\"_Glossiness\": 0.9",
                 "\"_Glossiness\": " + std::string(30000, '[') + std::string(30000, ']'));
     },
     "", 1,
     "content/materials/level-glass.json:", "lists and objects nested deeper than 64 levels"},
    {"TruncatedFont",
     [](const fs::path& c) { fs::resize_file(c / "fonts/DejaVuSans-Bold.ttf", 20000); }, "", 1,
     "DejaVuSans-Bold.ttf\" is not a usable TrueType font",
     "DejaVuSans-Bold.ttf\" is not a usable TrueType font: the 'GPOS' table runs past the end"},
    {"FifoForALevel",
     [](const fs::path& c) {
         // The level has to go first, as mkfifo fails if the path already exists.
         fs::remove(c / kLevel);
         ::mkfifo((c / kLevel).c_str(), 0600);
     },
     "", 1, "scene 0 cannot be loaded", "content/levels/level-1.json: is not a regular file"},
    {"MissingSceneTwo", [](const fs::path& c) { fs::remove(c / "scenes/2.json"); }, "--autoplay", 1,
     "sandart: scene 2 cannot be loaded: content/scenes/2.json: file not found",
     "content/scenes/2.json: missing; the routing loads scene 2"},
    {"SceneWithoutObjects",
     [](const fs::path& c) {
         // Valid JSON with a kind and a name but no list of objects. The run starts at scene 1 so
         // that it loads this file.
         std::ofstream(c / "scenes/1.json", std::ios::trunc)
             << R"({"kind": "scene", "name": "TrophyRoom"})";
     },
     "--scene 1", 1, "content/scenes/1.json: a scene needs \"objects\"",
     "content/scenes/1.json: a scene needs \"objects\", the list of its top-level objects"},
    {"MissingTrophy", [](const fs::path& c) { fs::remove(c / "_drag-and-drop/_objects/7.json"); },
     "--scene 1", 1, "content/_drag-and-drop/_objects/7.json: file not found",
     "content/_drag-and-drop/_objects/7.json: missing; the trophy room shows trophy 7"},
    // A headless run draws nothing, so only --validate and a window see these.
    {"MissingShaderInclude", [](const fs::path& c) { fs::remove(c / "shaders/lighting.glsl"); }, "",
     0, "", "content/shaders/lit.frag:4: content/shaders/lighting.glsl: no such file"},
    {"LinkOutOfTheFolder",
     [](const fs::path& c) { fs::create_symlink("/etc/passwd", c / "levels/notes.json"); }, "", 0,
     "", "content/levels/notes.json: a link that leads outside the content folder"},
    {"EmptyFolder",
     [](const fs::path& c) {
         // Removes everything and then makes the folder again, empty. The run says the same as for
         // any missing scene, but --validate must tell an empty folder from one that does not
         // exist, which is the next row.
         fs::remove_all(c);
         fs::create_directories(c);
     },
     "", 1, "sandart: scene 0 cannot be loaded: content/scenes/0.json: file not found",
     "holds no content files; --content-dir names the game's content folder"},
    {"NoFolder", [](const fs::path& c) { fs::remove_all(c); }, "", 1,
     "sandart: scene 0 cannot be loaded",
     "no such folder; --content-dir names the game's content folder"},
};

class ContentFaultTest : public ::testing::TestWithParam<ContentFault> {};

// Damages a copy of the content once and puts it to both a short run and --validate, so the two
// are judged on the same files.
TEST_P(ContentFaultTest, RunAndValidateSayWhatIsWrongAndExitNonZero) {
    const ContentFault& c = GetParam();
    const auto dir = e2e::Scratch(std::string("content-") + c.name);
    const fs::path content = dir / "content";
    // The whole folder is copied for each row, so the content in the source tree stays unchanged
    // and no row sees another's damage.
    fs::copy(Content(), content, fs::copy_options::recursive);
    c.make(content);
    const std::string common =
        " --content-dir " + content.string() + " --data-dir " + (dir / "data").string();
    const e2e::RunResult run =
        e2e::Run("--headless --max-frames 120" + common + " " + c.runArguments, dir);
    // Not always an error: the rows for the shader include and the outside link expect the run to
    // end with 0.
    EXPECT_EQ(run.exitCode, c.runExit) << run.output;
    if (!c.runMessage.empty()) {
        EXPECT_NE(run.output.find(c.runMessage), std::string::npos) << run.output;
    }
    // Comes after the run and must exit with 1 for every row, even where the run noticed nothing.
    const e2e::RunResult validate = e2e::Run("--validate" + common, dir);
    EXPECT_EQ(validate.exitCode, 1) << validate.output;
    EXPECT_NE(validate.output.find(c.validateMessage), std::string::npos) << validate.output;
    // The space in front matters: "10 problems" contains "0 problems", but not with a space before
    // the zero.
    EXPECT_EQ(validate.output.find(" 0 problems"), std::string::npos) << validate.output;
}

INSTANTIATE_TEST_SUITE_P(Table, ContentFaultTest, ::testing::ValuesIn(kContentFaults),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

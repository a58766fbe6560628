/*
 * Checks what the program learns about its machine and how it hands URLs to the desktop. Device is
 * pointed at files in a temporary folder, so ids and model names come from text the tests write
 * rather than from the real machine. The URL tests put a script in place of xdg-open and read back
 * the arguments it received. The paths, data folder, PATH and URL list belong to the whole
 * process, so SetUp replaces or clears them and TearDown puts them back before the folder is
 * deleted.
 */
#include "platform/device.h"

#include "platform/files.h"
#include "platform/log.h"
#include "platform/loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Spelled out instead of using isxdigit, which would let capitals through.
bool IsLowerHex32(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A private temporary folder holding the machine's facts and the data folder.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The counter separates the tests of one process, and the process id separates processes
        // running at once.
        static int counter = 0;
        root_ = fs::temp_directory_path() /
                ("cardelia-device-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(root_);
        previousData_ = DataFolder::Path();
        // The folder is only named here, not created, so the tests also show that storing an id
        // creates it when needed.
        DataFolder::Set(root_ / "data");
        Use(root_ / "machine-id", root_ / "product_name");
    }
    void TearDown() override {
        DataFolder::Set(previousData_);
        Device::Configure({});
        fs::remove_all(root_);
    }
    // Configuring again makes Device read its files afresh, so a second call with the same paths
    // stands for the next start of the program.
    void Use(fs::path machineId, fs::path productName) {
        Device::Configure({.machineIdFile = std::move(machineId), .productNameFile = std::move(productName)});
    }
    fs::path StoredIdFile() const { return root_ / "data" / Device::kIdFileName; }

    fs::path root_;
    fs::path previousData_;
};

TEST_F(DeviceTest, IdIsAHashOfTheMachineIdAndStable) {
    // The raw id already has the form of a finished one, 32 lower-case hex digits, so the form
    // alone proves nothing and the two must also be compared.
    const std::string raw = "4c4c4544004e3510804ab4c04f4e4b32";
    WriteText(root_ / "machine-id", raw + "\n");
    std::string id = Device::Id();
    EXPECT_TRUE(IsLowerHex32(id)) << id;
    EXPECT_NE(id, raw);
    EXPECT_EQ(Device::Id(), id);
    Use(root_ / "machine-id", root_ / "product_name");
    EXPECT_EQ(Device::Id(), id) << "the same machine gives the same id";
    EXPECT_FALSE(fs::exists(StoredIdFile())) << "with a machine id nothing is stored";

    WriteText(root_ / "machine-id", "ffffffffffffffffffffffffffffffff\n");
    Use(root_ / "machine-id", root_ / "product_name");
    EXPECT_NE(Device::Id(), id) << "another machine gives another id";
}

TEST_F(DeviceTest, WithoutMachineIdARandomIdIsKeptInTheDataFolder) {
    for (bool emptyFile : {false, true}) {
        SCOPED_TRACE(emptyFile ? "empty machine-id" : "no machine-id");
        // A file holding only blanks counts as having no machine id.
        if (emptyFile) WriteText(root_ / "machine-id", " \n");
        // The second round must not find the id stored by the first.
        fs::remove(StoredIdFile());
        Use(root_ / "machine-id", root_ / "product_name");
        std::string id = Device::Id();
        EXPECT_TRUE(IsLowerHex32(id)) << id;
        std::string stored = ReadFile(StoredIdFile()).value_or("");
        // 32 hex digits and a line break.
        EXPECT_EQ(stored.size(), 33u);
        EXPECT_EQ(stored.find(id), std::string::npos) << "the stored secret is hashed too";

        Use(root_ / "machine-id", root_ / "product_name");
        EXPECT_EQ(Device::Id(), id) << "the next run reads the same id back";
        EXPECT_EQ(ReadFile(StoredIdFile()).value_or(""), stored);
    }
}

TEST_F(DeviceTest, DamagedStoredIdIsReplaced) {
    // This has to be done by hand, because nothing has stored an id yet and WriteText does not
    // create folders.
    fs::create_directories(root_ / "data");
    WriteText(StoredIdFile(), "not an id");
    std::string id = Device::Id();
    EXPECT_TRUE(IsLowerHex32(id));
    std::string stored = ReadFile(StoredIdFile()).value_or("");
    ASSERT_EQ(stored.size(), 33u);
    EXPECT_TRUE(IsLowerHex32(stored.substr(0, 32)));
}

TEST_F(DeviceTest, UnwritableDataFolderStillGivesAnIdForThisRun) {
    WriteText(root_ / "plain-file", "x");
    // Unlike removed write permission, this also stops a test run as root.
    DataFolder::Set(root_ / "plain-file" / "data"); // a folder below a file can never be made
    LogCapture log;
    std::string id = Device::Id();
    EXPECT_TRUE(IsLowerHex32(id));
    // With nothing on disk to read back, the same answer can only come from memory.
    EXPECT_EQ(Device::Id(), id);
    EXPECT_TRUE(log.Contains("The device id lasts for this run only"));
}

// Blanks at both ends and control characters are dropped, while blanks inside the name stay: the
// third case keeps the one before the 2. An absent, empty or blank file gives the same fallback,
// PC.
TEST_F(DeviceTest, ModelComesFromTheProductName) {
    struct Case {
        std::optional<std::string> file; // nullopt: no file
        std::string model;
    };
    const Case cases[] = {
        {"ThinkPad X1 Carbon Gen 9\n", "ThinkPad X1 Carbon Gen 9"},
        {"  Mini PC  \n", "Mini PC"},
        {"Box\x01\x7f 2\n", "Box 2"},
        {"", "PC"},
        {" \n", "PC"},
        {std::nullopt, "PC"},
    };
    for (const auto& c : cases) {
        // Without this, the case with no file would read the name left by the case before it.
        fs::remove(root_ / "product_name");
        if (c.file) WriteText(root_ / "product_name", *c.file);
        Use(root_ / "machine-id", root_ / "product_name");
        EXPECT_EQ(Device::Model(), c.model) << c.file.value_or("(none)");
    }
    EXPECT_EQ(Device::Manufacturer(), "");
    EXPECT_EQ(Device::Platform(), "Linux");
}

TEST_F(DeviceTest, ApplicationFacts) {
    EXPECT_EQ(Application::Identifier(), "com.cardelia.pyramid");
    EXPECT_EQ(Application::ProductName(), "Cardelia Pyramid");
    EXPECT_EQ(Application::Version(), CARDELIA_EXPECTED_VERSION);
    EXPECT_EQ(Application::PersistentDataPath(), root_ / "data");
}

// The request is kept for the whole process, so the first check needs one in which nothing has
// asked to quit yet. Application and Loop must agree on both the request and the code.
TEST(ApplicationQuitTest, QuitAsksTheFrameLoopToStopWithTheExitCode) {
    EXPECT_FALSE(Application::QuitRequested());
    Application::Quit(-1);
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_TRUE(Loop::QuitRequested());
    EXPECT_EQ(Application::ExitCode(), -1);
    EXPECT_EQ(Loop::ExitCode(), -1);
}

// Puts a folder of our own first on PATH, with a stand-in xdg-open that writes its arguments to a file.
class OpenUrlTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        fs::create_directories(root_ / "bin");
        output_ = root_ / "xdg-open.out";
        // The script writes the number of arguments and then each one on its own line. It fills a
        // .part file and renames it, so a reader finds either no output or all of it.
        WriteText(root_ / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + output_.string() +
                                                  ".part'\nmv '" + output_.string() + ".part' '" + output_.string() +
                                                  "'\n");
        fs::permissions(root_ / "bin" / "xdg-open", fs::perms::owner_all);
        // The old PATH is kept behind the new folder, since the script itself needs mv from there.
        // A missing PATH is treated as empty.
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        ::setenv("PATH", ((root_ / "bin").string() + ":" + oldPath_).c_str(), 1);
        Application::ClearOpenedUrls();
        Application::SetUrlOpening(UrlOpening::Launch);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath_.c_str(), 1);
        Application::SetUrlOpening(UrlOpening::Launch);
        Application::ClearOpenedUrls();
        DeviceTest::TearDown();
    }
    // OpenUrl does not wait for the program it starts, so the output is polled for up to 5 s;
    // nullopt means that it never came.
    std::optional<std::string> WaitForOutput() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto text = ReadFile(output_)) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }

    fs::path output_;
    std::string oldPath_;
};

TEST_F(OpenUrlTest, UrlReachesXdgOpenAsOneArgumentWithoutAShell) {
    // A shell would run one of the touch commands in the URL and create this file. The leading 1
    // in the output shows that the blanks and quotes did not split the URL either.
    const std::string marker = (root_ / "injected").string();
    const std::string url = "https://example.com/?q=1;touch " + marker + "&x=$(touch " + marker + ")`touch " + marker +
                            "` 'quoted' \"dq\" | cat";
    EXPECT_TRUE(Application::OpenUrl(url));
    auto output = WaitForOutput();
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(*output, "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_THAT(Application::OpenedUrls(), ::testing::ElementsAre(url));
}

TEST_F(OpenUrlTest, RecordingModeOnlyRemembersTheUrls) {
    Application::SetUrlOpening(UrlOpening::Record);
    EXPECT_TRUE(Application::OpenUrl("market://details?id=com.cardelia.pyramid"));
    EXPECT_TRUE(Application::OpenUrl("https://example.com/terms"));
    EXPECT_THAT(Application::OpenedUrls(),
                ::testing::ElementsAre("market://details?id=com.cardelia.pyramid", "https://example.com/terms"));
    // Then a launch, whose output shows that no earlier call ran the program.
    Application::SetUrlOpening(UrlOpening::Launch);
    EXPECT_TRUE(Application::OpenUrl("https://example.com/last"));
    auto output = WaitForOutput();
    ASSERT_TRUE(output.has_value());
    // The script replaces its output on each run, and the recorded URLs are absent from it.
    EXPECT_EQ(*output, "1\nhttps://example.com/last\n");
    Application::ClearOpenedUrls();
    EXPECT_TRUE(Application::OpenedUrls().empty());
}

TEST_F(OpenUrlTest, RefusedAndFailedOpenings) {
    LogCapture log;
    EXPECT_FALSE(Application::OpenUrl(""));
    // A leading dash would be read by xdg-open as an option. Refused URLs are logged but not
    // remembered as opened.
    EXPECT_FALSE(Application::OpenUrl("--help"));
    EXPECT_TRUE(Application::OpenedUrls().empty());
    EXPECT_THAT(log.Lines(), ::testing::ElementsAre("Refusing to open URL: ", "Refusing to open URL: --help"));

    log.Clear();
    // With an empty folder as the whole PATH no xdg-open can be found, and OpenUrl must report
    // that in its result instead of only starting and forgetting.
    fs::create_directories(root_ / "empty");
    ::setenv("PATH", (root_ / "empty").string().c_str(), 1);
    EXPECT_FALSE(Application::OpenUrl("https://example.com/"));
    EXPECT_THAT(log.Lines(), ::testing::ElementsAre("Can't open URL https://example.com/: No such file or directory"));
}

} // namespace
} // namespace platform

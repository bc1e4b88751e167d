/*
 * Exercises the key-value preference store against real files in a throwaway directory, and ends
 * with one test of the Settings lookup. Several tests write through one Prefs, or plant a raw
 * file, and then open a second Prefs on the same path, so that what is checked is what reached the
 * disk. A store is read in its constructor, and problems found there go to the log of the current
 * Device. Tests that expect such a message therefore build the Device, enter its Scope and start
 * the capture before they construct the Prefs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/Device.h"
#include "engine/core/Prefs.h"
#include "engine/core/Settings.h"

using namespace Engine;

namespace {

// Declared first in each test that uses it, so it is destroyed last and the directory outlives the
// stores and devices that write into it.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // The process id keeps parallel test runs apart, and the object's address separates two
        // instances alive at the same time. An address can come round again, but by then the
        // earlier destructor has removed its directory.
        path = std::filesystem::temp_directory_path() / ("ruckmoor-prefs-" + std::to_string(::getpid()) + "-" +
                                                         std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(PrefsTest, AbsentKeysAndTypeMismatchesGiveTheDefault) {
    Prefs p;
    EXPECT_EQ(p.GetInt("a"), 0);
    EXPECT_EQ(p.GetFloat("a"), 0.0f);
    EXPECT_EQ(p.GetString("a"), "");
    EXPECT_EQ(p.GetString("a", "0"), "0");
    p.SetString("a", "text");
    // A value of another type is not converted: the caller's default comes back. The key still
    // counts as present, so HasKey says nothing about the type stored.
    EXPECT_EQ(p.GetInt("a", 5), 5);
    EXPECT_TRUE(p.HasKey("a"));
}

TEST(PrefsTest, ValuesSurviveAReopenWithTheirTypes) {
    TempDir dir;
    // Nobody has made the "sub" directory, so the store has to create the missing parent before it
    // can write.
    const auto file = dir.path / "sub" / "prefs.json";
    {
        Prefs p(file);
        p.SetInt("RK_networkMode", 2);
        p.SetFloat("RK_appVolume", 0.25f);
        p.SetString("RK_playerName", "Ada \"the\" \u00e9");
        ASSERT_TRUE(p.Save());
    }
    Prefs q(file);
    EXPECT_EQ(q.GetInt("RK_networkMode"), 2);
    EXPECT_EQ(q.GetFloat("RK_appVolume"), 0.25f);
    EXPECT_EQ(q.GetString("RK_playerName"), "Ada \"the\" \u00e9");
    // No temporary neighbour may be left behind once Save has returned true.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "sub" / "prefs.json.tmp"));
}

TEST(PrefsTest, ACorruptStoreIsLoggedAndMovedAsideNotOverwritten) {
    TempDir dir;
    const auto file = dir.path / "prefs.json";
    // The text stops inside a string, so it cannot parse. The stream is a temporary that closes at
    // the end of the statement, so the bytes are on disk before Prefs reads them.
    std::ofstream(file) << "{ \"RK_playerName\": { \"text\": \"Ad";
    Device device{DeviceConfig{.stderrLevel = std::nullopt}};
    Device::Scope scope(device);
    auto capture = device.log.Capture();
    Prefs p(file);
    EXPECT_FALSE(p.HasKey("RK_playerName"));
    EXPECT_TRUE(capture->ContainsPrefix(LogLevel::Error, "Prefs: " + file.string() + " is corrupt"));
    // The player's original bytes have to survive unchanged under the new name, so that they can
    // still be recovered by hand.
    std::ifstream aside(dir.path / "prefs.json.corrupt");
    std::string kept((std::istreambuf_iterator<char>(aside)), {});
    EXPECT_EQ(kept, "{ \"RK_playerName\": { \"text\": \"Ad");
    // Moving the bad file aside frees the path, so the store works normally from here and the next
    // save succeeds.
    p.SetInt("x", 1);
    EXPECT_TRUE(p.Save());
    EXPECT_EQ(Prefs(file).GetInt("x"), 1);
}

TEST(PrefsTest, APathThatIsADirectoryIsNeverMovedOrReplaced) {
    TempDir dir;
    const auto folder = dir.path / "prefs.json";
    // A directory occupies the store's path. Save has to report failure and leave the directory
    // and its contents alone, and the missing .corrupt entry shows that moving aside does not
    // apply to it.
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "keep.txt") << "mine";
    Device device{DeviceConfig{.stderrLevel = std::nullopt}};
    Device::Scope scope(device);
    auto capture = device.log.Capture();
    Prefs p(folder);
    p.SetInt("x", 1);
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::exists(folder / "keep.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path / "prefs.json.corrupt"));
    EXPECT_TRUE(capture->ContainsPrefix(LogLevel::Error, "Prefs: " + folder.string() + " is not a regular file"));
}

TEST(PrefsTest, TextThatIsNotUtf8IsStoredRepairedAndNeverStopsASave) {
    TempDir dir;
    const auto file = dir.path / "prefs.json";
    {
        Prefs p(file);
        // C0 80 becomes two replacement characters and ED A0 80 FF becomes four, hence two before
        // the "a" and four after it. The literal is split because the hex escape would otherwise
        // take in the following "a" as another digit.
        p.SetString("RK_playerName", "Ad\xC0\x80" "a\xED\xA0\x80\xFF");
        ASSERT_TRUE(p.Save());
    }
    EXPECT_EQ(Prefs(file).GetString("RK_playerName"), "Ad\uFFFD\uFFFDa\uFFFD\uFFFD\uFFFD\uFFFD");
}

TEST(PrefsTest, FloatsThatAreNotFiniteNeverReachTheFile) {
    TempDir dir;
    Device device{DeviceConfig{.stderrLevel = std::nullopt}};
    Device::Scope scope(device);
    auto capture = device.log.Capture();
    const auto file = dir.path / "prefs.json";
    {
        Prefs p(file);
        p.SetFloat("RK_appVolume", 0.5f);
        // A refused value leaves the key as it was: 0.5 stays for this one, while "other", which
        // had no value before, stays absent.
        p.SetFloat("RK_appVolume", std::numeric_limits<float>::quiet_NaN());
        p.SetFloat("other", std::numeric_limits<float>::infinity());
        ASSERT_TRUE(p.Save());
    }
    Prefs q(file);
    EXPECT_EQ(q.GetFloat("RK_appVolume"), 0.5f);
    EXPECT_FALSE(q.HasKey("other"));
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "Prefs: other is not set: the value is not a finite number"));
    // a number beyond a float's range in a file written elsewhere is a bad entry, not infinity
    std::ofstream(file) << R"({"RK_appVolume": {"float": 3e125}})";
    // 3e125 fits a double but not a float, whose largest value is about 3.4e38, so parsing alone
    // does not catch it and the range has to be checked for the narrower type.
    EXPECT_FALSE(Prefs(file).HasKey("RK_appVolume"));
    EXPECT_TRUE(capture->ContainsPrefix(LogLevel::Error, "Prefs: " + file.string() + " is corrupt"));
}

TEST(PrefsTest, DeeplyNestedStoresAndSettingsAreRefusedNotFollowed) {
    TempDir dir;
    // The brackets balance, so depth is the reason for refusal. A parser that recursed once per
    // bracket could run out of stack here instead of returning an error.
    const std::string deep = "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    std::ofstream(dir.path / "prefs.json") << deep;
    std::ofstream(dir.path / "config.json") << deep;
    Device device{DeviceConfig{.stderrLevel = std::nullopt}};
    Device::Scope scope(device);
    auto capture = device.log.Capture();
    Prefs p(dir.path / "prefs.json");
    EXPECT_TRUE(capture->ContainsPrefix(LogLevel::Error, "Prefs: " + (dir.path / "prefs.json").string() + " is corrupt"));
    Settings s;
    EXPECT_FALSE(s.LoadFile(dir.path / "config.json"));
    EXPECT_FALSE(s.Has("a"));
}

TEST(PrefsTest, ADeviceFlushesChangesAtTheEndOfTheFrame) {
    TempDir dir;
    const auto file = dir.path / "prefs.json";
    {
        Device device{DeviceConfig{.prefsFile = file, .stderrLevel = std::nullopt}};
        device.prefs.SetString("RankKills", "12");
        device.RunFrame(0.016f);
        // Read while the device is still alive, so the value must have been written by RunFrame
        // and not by the device's destructor.
        EXPECT_EQ(Prefs(file).GetString("RankKills"), "12");
    }
}

// Changes a preference during teardown, the last moment at which an object can still do so.
struct StoresOnDestroy : Component {
    void OnDestroy() override { device().prefs.SetString("RankKills", "13"); }
};

TEST(PrefsTest, WhatObjectsStoreOnTheirWayOutWhenTheDeviceEndsIsKept) {
    TempDir dir;
    const auto file = dir.path / "prefs.json";
    {
        // The value 13 is stored only while the device is being destroyed at the closing brace,
        // after the last frame has flushed. The device therefore has to destroy its objects first
        // and save its preferences afterwards.
        Device device{DeviceConfig{.prefsFile = file, .stderrLevel = std::nullopt}};
        Device::Scope scope(device);
        device.CreateObject("Hud").AddComponent<StoresOnDestroy>();
        device.RunFrame(0.016f);
    }
    EXPECT_EQ(Prefs(file).GetString("RankKills"), "13");
}

TEST(SettingsTest, FlagsWinOverTheFileAndSecretsAreNotDescribed) {
    TempDir dir;
    std::ofstream(dir.path / "config.json") << R"({"matchmakerPort": 1234, "registryPassword": "pw", "host": "a"})";
    Settings s;
    // Set comes before LoadFile on purpose: the flag has to win because of where it came from, not
    // because it was written last.
    s.Set("host", "from-flag");
    ASSERT_TRUE(s.LoadFile(dir.path / "config.json"));
    // Marking a key hides its value in Describe alone. GetString still returns the real text to
    // code that needs it.
    s.MarkSecret("registryPassword");
    EXPECT_EQ(s.GetInt("matchmakerPort", 20205), 1234);
    EXPECT_EQ(s.GetString("host"), "from-flag");
    EXPECT_EQ(s.GetString("registryPassword"), "pw");
    EXPECT_EQ(s.Describe("registryPassword"), "registryPassword=<secret>");
    EXPECT_EQ(s.GetInt("absent", 7), 7);
}

}  // namespace

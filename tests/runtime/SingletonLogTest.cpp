// Singletons, the log facade and its file, and the combat generator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "TestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "runtime/Debug.h"
#include "runtime/Logger.h"
#include "runtime/ShowFPS.h"
#include "runtime/UtilRandom.h"

using namespace wg;

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogTest : public ::testing::Test {
protected:
    // The logger is dropped after the path is set, so that the next log call creates one that
    // writes into this folder. TearDown drops it before the path goes back, so no later test
    // writes into the temporary folder.
    void SetUp() override {
        saved_ = eng::Application::PersistentDataPath();
        dir_ = wgtest::TempDir("logs");
        eng::Application::SetPersistentDataPath(dir_);
        Singleton<Util::Logger>::DestorySingleton();
    }
    void TearDown() override {
        Singleton<Util::Logger>::DestorySingleton();
        eng::Application::SetPersistentDataPath(saved_);
    }
    std::string saved_, dir_;
};

} // namespace

// Each step multiplies the state by 3125 and takes it modulo 34359738337, and the result is the
// state divided by that modulus. From seed 1 the first three states are 5^5, 5^10 and 5^15, which
// are still below the modulus.
TEST(UtilRandom, SequenceFromSeedOneAndZeroSeed) {
    Util::Random::Srand(1);
    EXPECT_DOUBLE_EQ(Util::Random::Rand(), 3125.0 / 34359738337.0);
    EXPECT_DOUBLE_EQ(Util::Random::Rand(), 9765625.0 / 34359738337.0);
    EXPECT_DOUBLE_EQ(Util::Random::Rand(), 30517578125.0 / 34359738337.0);
    // The fourth wraps around the modulus: 5^20 mod (2^35 - 31), computed exactly.
    EXPECT_DOUBLE_EQ(Util::Random::Rand(), std::fmod(30517578125.0 * 3125.0, 34359738337.0) / 34359738337.0);
    // A state of 0 would stay 0 under multiplication, so seed 0 has to start the same sequence as
    // seed 1.
    Util::Random::Srand(0);
    EXPECT_DOUBLE_EQ(Util::Random::Rand(), 3125.0 / 34359738337.0);
    for (int i = 0; i < 1000; ++i) {
        double r = Util::Random::Rand();
        ASSERT_GT(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

TEST(UtilRandom, TransformTo3DCopiesHeightIntoDepth) {
    auto p = Utils::TransformTo3D(2, -3);
    EXPECT_EQ(p, eng::Vec3(2, -3, -3));
}

TEST_F(LogTest, FileLinesCarryPrefixAndLevelWords) {
    Debug::Log("hello");
    Debug::LogWarning("careful");
    Debug::LogError("broken");
    Debug::LogException(std::runtime_error("thrown"));
    Debug::LogInfo("console only");
    // The cast selects the const char* form of the call, which has to accept a null pointer.
    Debug::Log(static_cast<const char*>(nullptr));
    std::string path = Util::Logger::Instance().filePath;
    EXPECT_TRUE(std::regex_match(path, std::regex(".*/log/log_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.txt")));
    std::istringstream lines(ReadAll(path));
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);) got.push_back(l);
    // One start line and five messages: LogInfo goes to the console and leaves no line in the
    // file. The count is asserted first because the lines are then read by index.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_TRUE(std::regex_match(got[0], std::regex(R"(\*{6}startnewgame\*{5}\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\*{6})")));
    // The prefix holds the time and the offset from UTC in hours. A plain Log adds no level word
    // after it, and the blank at its end remains even when the message is null.
    const std::string prefix = R"(\[LOG\] \[\d\d:\d\d:\d\d [+-]\d\d\] )";
    EXPECT_TRUE(std::regex_match(got[1], std::regex(prefix + "hello")));
    EXPECT_TRUE(std::regex_match(got[2], std::regex(prefix + "WARN careful")));
    EXPECT_TRUE(std::regex_match(got[3], std::regex(prefix + "ERR broken")));
    EXPECT_TRUE(std::regex_match(got[4], std::regex(prefix + "EXC thrown")));
    EXPECT_TRUE(std::regex_match(got[5], std::regex(prefix))) << "a null message logs the prefix alone";
}

TEST_F(LogTest, ConsoleGetsTheMessageAloneForWarningsAndErrors) {
    std::vector<std::pair<eng::LogLevel, std::string>> seen;
    auto old = eng::Console::SetSink([&](eng::LogLevel l, std::string_view m) { seen.emplace_back(l, std::string(m)); });
    Debug::Log("a");
    Debug::LogWarning("b");
    Debug::LogError("c");
    Debug::LogInfo("d");
    // The sink refers to the local list, so the old one is put back before the first ASSERT, which
    // could leave the function early.
    eng::Console::SetSink(old);
    ASSERT_EQ(seen.size(), 4u);
    // Only the plain Log message carries the time on the console; the other three arrive exactly
    // as they were passed.
    EXPECT_TRUE(std::regex_match(seen[0].second, std::regex(R"(\[\d\d:\d\d:\d\d [+-]\d\d\] a)")));
    EXPECT_EQ(seen[1], std::make_pair(eng::LogLevel::Warning, std::string("b")));
    EXPECT_EQ(seen[2], std::make_pair(eng::LogLevel::Error, std::string("c")));
    EXPECT_EQ(seen[3], std::make_pair(eng::LogLevel::Info, std::string("d")));
}

TEST_F(LogTest, SecondRunInTheSameSecondAppendsInsteadOfOverwriting) {
    Debug::Log("first run line");
    std::string path = Util::Logger::Instance().filePath;
    // This ends the first run. The next log call creates a new logger, which picks the same file
    // name if the second has not changed, and must then keep what is already in the file.
    Singleton<Util::Logger>::DestorySingleton();
    Debug::Log("second");
    if (Util::Logger::Instance().filePath != path) GTEST_SKIP() << "the clock moved to the next second";
    std::string text = ReadAll(path);
    EXPECT_NE(text.find("first run line"), std::string::npos);
    EXPECT_NE(text.find("second"), std::string::npos);
}

TEST_F(LogTest, UnwritableFolderFallsBackToTheConsole) {
    std::string blocker = dir_ + "/file";
    std::ofstream(blocker) << "x";
    // No folder can be created below a regular file, so opening the log must fail. The logger
    // still comes into being, reports that it is not open, and logging goes on without an
    // exception.
    eng::Application::SetPersistentDataPath(blocker);  // a file where the folder should be
    Singleton<Util::Logger>::DestorySingleton();
    EXPECT_NO_THROW(Debug::Log("still runs"));
    EXPECT_FALSE(Util::Logger::Instance().IsOpen());
}

TEST(BehaviourSingletonTest, CreatesOnceReusesAndReturnsNothingAfterDestruction) {
    eng::Engine engine;
    // The slot is static and outlives the engine of a test, so it is reset both at the start and
    // at the end.
    ShowFPS::ResetForTests();
    ShowFPS* a = ShowFPS::Instance();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->gameObject().Name(), "(singleton) wg::ShowFPS");
    EXPECT_EQ(a->gameObject().SceneIndex(), eng::Engine::kPersistentScene);
    EXPECT_EQ(ShowFPS::Instance(), a);
    // After the component is gone, Instance must return null and not build a second object, until
    // ResetForTests clears that state.
    engine.DestroyImmediate(&a->gameObject());
    EXPECT_EQ(ShowFPS::Instance(), nullptr) << "asked after its component was destroyed";
    ShowFPS::ResetForTests();
}

TEST(BehaviourSingletonTest, FindsAnExistingComponentAndReportsDuplicates) {
    eng::Engine engine;
    ShowFPS::ResetForTests();
    auto* placed = engine.Create("Overlay")->AddComponent<ShowFPS>();
    EXPECT_EQ(ShowFPS::Instance(), placed);
    // The reset makes the next Instance call search the scene again. Without it the remembered
    // component would be returned and the second one would not be noticed.
    ShowFPS::ResetForTests();
    engine.Create("Overlay2")->AddComponent<ShowFPS>();
    std::vector<std::string> errors;
    auto old = eng::Console::SetSink([&](eng::LogLevel l, std::string_view m) {
        if (l == eng::LogLevel::Error) errors.emplace_back(m);
    });
    ShowFPS* found = ShowFPS::Instance();
    eng::Console::SetSink(old);
    EXPECT_EQ(found, placed) << "the first one found keeps serving";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "[Singleton] Something went really wrong  - there should never be more than 1 singleton! [wg::ShowFPS] Reopenning the scene might fix it.\n");
    ShowFPS::ResetForTests();
}

TEST(SingletonTest, DestroyEmptiesTheSlotAndTheStack) {
    // The type is local to this test, so its slot cannot be shared with other code.
    struct Service {
        int value = 7;
    };
    Service& s = Singleton<Service>::Instance();
    s.value = 9;
    // The list is measured while Service is in it. The later check asks only for fewer entries,
    // since the call may remove other singletons as well.
    size_t n = SingletonStack::ListSingleton().size();
    EXPECT_EQ(Singleton<Service>::Instance().value, 9);
    SingletonStack::DestoryLoadingSceneSingleton();
    EXPECT_FALSE(Singleton<Service>::Exists());
    EXPECT_LT(SingletonStack::ListSingleton().size(), n);
    // A new object is made with the initial 7, which shows that the 9 went with the old one. The
    // reference s must not be used after the removal.
    EXPECT_EQ(Singleton<Service>::Instance().value, 7);
    Singleton<Service>::DestorySingleton();
}

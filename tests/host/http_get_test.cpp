// One file fetched over HTTP through the system's WinINet, from the server
// that with_http_server.py runs on 127.0.0.1: the file's bytes, 404 as "not
// there", and every other outcome (another status, a server that never
// answers, a refused connect, an answer too large) as no file with what
// happened, each within the time limit.
#include "platform/http_get.h"

#include "support/environment.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

class HttpGetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The ASSERT that follows is fatal, and GoogleTest skips the test body after a fatal
        // failure in SetUp, so no test goes on with half an address.
        server_ = fromEnvironment("VANTREL_HTTP_URL");
        folder_ = fromEnvironment("VANTREL_HTTP_FOLDER");
        ASSERT_FALSE(server_.empty() || folder_.empty())
            << "run by with_http_server.py, which serves the files";
    }

    // The file as served at /files/NAME.
    std::string serve(const std::string& name, const std::vector<uint8_t>& bytes) {
        // The file is written before its URL is handed back, so it is there when the caller asks
        // for it. The name goes into both path and URL unescaped and must need no escaping.
        writeFileBytes(folder_ + "\\" + name, bytes);
        return server_ + "/files/" + name;
    }

    std::string server_;
    std::string folder_;
};

struct Timed {
    HttpFile file;
    ULONGLONG milliseconds = 0;
};

Timed timedGet(const std::string& url, unsigned limit = kHttpTimeLimitMilliseconds,
               size_t mostBytes = 1 << 20) {
    // GetTickCount64 counts on from system start, so a change of the wall clock during the request
    // cannot bend the measured time.
    const ULONGLONG start = GetTickCount64();
    Timed timed;
    timed.file = httpGet(url, mostBytes, limit);
    timed.milliseconds = GetTickCount64() - start;
    return timed;
}

TEST_F(HttpGetTest, TheServedFileComesWholeAndAMissingOneIsNotFound) {
    std::vector<uint8_t> bytes(70000);
    // i * 7 alone would repeat every 256 bytes. Adding i / 251 shifts the pattern: byte 0 is 0,
    // but byte 256 is 1792 + 1, which is 1 after the cast, so a lost or doubled block shows.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const HttpFile fetched = httpGet(serve("disc.bin", bytes), 1 << 20);
    ASSERT_EQ(fetched.answer, HttpFile::Answer::Fetched) << fetched.what;
    EXPECT_EQ(fetched.bytes, bytes);

    // An empty file is still Fetched; only the answer tells it from a failure, which also leaves
    // bytes empty.
    const HttpFile empty = httpGet(serve("empty.bin", {}), 1 << 20);
    ASSERT_EQ(empty.answer, HttpFile::Answer::Fetched) << empty.what;
    EXPECT_TRUE(empty.bytes.empty());

    const HttpFile missing = httpGet(server_ + "/files/not-there.bin", 1 << 20);
    EXPECT_EQ(missing.answer, HttpFile::Answer::NotFound) << missing.what;
}

TEST_F(HttpGetTest, AnotherStatusIsNoFileWithTheStatusSaid) {
    for (const char* status : {"500", "503", "403", "407", "502"}) {
        const HttpFile file = httpGet(server_ + "/status/" + status + "/disc.bin", 1 << 20);
        EXPECT_EQ(file.answer, HttpFile::Answer::Unreached) << status;
        EXPECT_NE(file.what.find(std::string("HTTP ") + status), std::string::npos)
            << status << ": " << file.what;
        EXPECT_TRUE(file.bytes.empty()) << status;
    }
}

TEST_F(HttpGetTest, ABodyLargerThanAllowedIsNotTaken) {
    // Announced (1 GB), or only found out while reading (no length given).
    for (const char* kind : {"huge", "endless"}) {
        // The time limit stays at its default, so the text checked below shows that the size ended
        // the request and not the clock.
        const Timed timed =
            timedGet(server_ + "/" + kind + "/disc.bin", kHttpTimeLimitMilliseconds, 65536);
        EXPECT_EQ(timed.file.answer, HttpFile::Answer::Unreached) << kind;
        EXPECT_NE(timed.file.what.find("larger than 65536 bytes"), std::string::npos)
            << kind << ": " << timed.file.what;
        EXPECT_TRUE(timed.file.bytes.empty()) << kind;
    }
    // A file of exactly the size allowed is taken.
    const HttpFile exact = httpGet(serve("exact.bin", std::vector<uint8_t>(4096, 1)), 4096);
    EXPECT_EQ(exact.answer, HttpFile::Answer::Fetched) << exact.what;
}

TEST_F(HttpGetTest, AServerThatNeverAnswersIsLeftWhenTheTimeIsUp) {
    const unsigned limit = 2000;
    const Timed timed = timedGet(server_ + "/silent/disc.bin", limit);
    EXPECT_EQ(timed.file.answer, HttpFile::Answer::Unreached);
    EXPECT_NE(timed.file.what.find("no answer from the server within 2 s"), std::string::npos)
        << timed.file.what;
    // The lower bound of 1900 ms leaves room for the coarse steps of the tick count; the upper one
    // is 6000 ms.
    EXPECT_GE(timed.milliseconds, limit - 100);
    EXPECT_LT(timed.milliseconds, limit + 4000u) << "the watchdog lets go after its grace";
}

TEST_F(HttpGetTest, ARefusedConnectIsNoFileAtOnce) {
    // SetUp does not look at this variable, so it is checked here.
    const std::string closed = fromEnvironment("VANTREL_HTTP_CLOSED_URL");
    ASSERT_FALSE(closed.empty());
    const Timed timed = timedGet(closed + "/files/disc.bin");
    EXPECT_EQ(timed.file.answer, HttpFile::Answer::Unreached);
    EXPECT_NE(timed.file.what.find("no connection to the server"), std::string::npos)
        << timed.file.what;
    // A refusal must be reported before the default time limit could have run out.
    EXPECT_LT(timed.milliseconds, kHttpTimeLimitMilliseconds);
}

// What broke an answer is said as it is: a body cut short of its length, a
// connection reset (before the answer or in its body), each at once.
TEST_F(HttpGetTest, ABrokenAnswerIsNoFileWithWhatHappened) {
    const struct {
        const char* path;
        const char* said;
        const char* orSaid; // where the system may tell it either way
    } cases[] = {
        {"/short/90/40/disc.bin", "cut short: 40 of the 90 bytes it announced", nullptr},
        {"/short/90/0/disc.bin", "cut short: 0 of the 90 bytes it announced", nullptr},
        {"/reset/disc.bin", "the connection was broken off", nullptr},
        {"/reset-head/disc.bin", "the connection was broken off", nullptr},
        // WinINet ends the body at the reset as at a close, or fails the read
        // with the reset, depending on when the reset reaches it.
        {"/reset-body/disc.bin", "cut short: 10 of the 1000 bytes it announced",
         "the connection was broken off"},
    };
    for (const auto& c : cases) {
        const Timed timed = timedGet(server_ + c.path);
        EXPECT_EQ(timed.file.answer, HttpFile::Answer::Unreached) << c.path;
        EXPECT_TRUE(timed.file.what.find(c.said) != std::string::npos ||
                    (c.orSaid != nullptr && timed.file.what.find(c.orSaid) != std::string::npos))
            << c.path << ": " << timed.file.what;
        EXPECT_TRUE(timed.file.bytes.empty()) << c.path;
        EXPECT_LT(timed.milliseconds, 5000u) << c.path;
    }
}

volatile LONG gStopAsked = 0;
bool stopAsked() {
    return InterlockedCompareExchange(&gStopAsked, 0, 0) != 0;
}

// Asks the stop 500 ms after it is made, as a Ctrl+C would; waited for when
// it goes.
class OwnedStop {
  public:
    OwnedStop() {
        InterlockedExchange(&gStopAsked, 0);
        thread_ = CreateThread(nullptr, 0, later, nullptr, 0, nullptr);
    }
    ~OwnedStop() {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    OwnedStop(const OwnedStop&) = delete;
    OwnedStop& operator=(const OwnedStop&) = delete;

  private:
    static DWORD WINAPI later(void*) {
        Sleep(500);
        InterlockedExchange(&gStopAsked, 1);
        return 0;
    }
    HANDLE thread_ = nullptr;
};

// The caller's stop ends a request that is still waiting, at once.
TEST_F(HttpGetTest, AStopAskedEndsTheRequestAtOnce) {
    const OwnedStop stop;
    const ULONGLONG start = GetTickCount64();
    const HttpFile file =
        httpGet(server_ + "/silent/disc.bin", 1 << 20, kHttpTimeLimitMilliseconds, stopAsked);
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_EQ(file.answer, HttpFile::Answer::Cancelled) << file.what;
    EXPECT_GE(took, 400u);
    EXPECT_LT(took, 1500u) << "asked to stop after 500 ms";
}

} // namespace

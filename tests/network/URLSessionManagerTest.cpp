#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "network/URLSessionManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "support/HostileServer.h"

namespace fs = std::filesystem;
using foundation::RunLoop;

namespace {

// A small file server on 127.0.0.1 for the downloads.
class FileServer {
public:
    FileServer() {
        server_.Get("/voice/message.mp3", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(mutex_);
            lastAgent_ = req.get_header_value("X-Client");
            res.set_content(body, "audio/mpeg");
        });
        server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/voice/message.mp3"); });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server fault", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] {
            server_.listen_after_bind();
            listened_ = true;
        });
    }
    ~FileServer() {
        // The library ignores a stop that comes before its loop runs: stop until the loop has ended.
        while (!listened_) {
            server_.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // The "X-Client" header of the last download request (written on the server's thread).
    std::string lastAgent() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastAgent_;
    }

    std::string body = std::string(300000, 'x') + "end of the voice message";

private:
    mutable std::mutex mutex_;
    std::string lastAgent_;
    httplib::Server server_;
    int port_ = 0;
    std::atomic<bool> listened_{false};
    std::thread thread_;
};

// A port that was free a moment ago and on which nobody listens.
int unusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

struct Outcome {
    bool done = false;
    bool onMainThread = false;
    URLSessionResponse response;
    fs::path path;
    std::optional<URLSessionError> error;
};

class URLSessionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoop::main().adoptCurrentThread();
        root_ = foundation::Sandbox::makeTemporary("network");
    }
    void TearDown() override {
        foundation::dispatch::waitIdle();
        RunLoop::main().drain();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    std::shared_ptr<Outcome> download(const std::string& url, URLSessionDownloadTask::Destination destination,
                                      URLSessionDownloadTask::Progress progress = nullptr) {
        auto outcome = std::make_shared<Outcome>();
        auto task = manager_->downloadTaskWithRequest(
            URLSessionRequest::requestWithURL(url), std::move(progress), std::move(destination),
            [outcome](const URLSessionResponse& response, const fs::path& path,
                      const std::optional<URLSessionError>& error) {
                outcome->done = true;
                outcome->onMainThread = foundation::isMainThread();
                outcome->response = response;
                outcome->path = path;
                outcome->error = error;
            });
        EXPECT_EQ(task->state(), URLSessionDownloadTask::State::Suspended);
        task->resume();
        EXPECT_TRUE(RunLoop::main().runUntil([outcome] { return outcome->done; }, 20));
        EXPECT_EQ(task->state(), URLSessionDownloadTask::State::Completed);
        return outcome;
    }

    static std::vector<fs::path> filesIn(const fs::path& dir) {
        std::vector<fs::path> found;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
            if (it->is_regular_file()) found.push_back(it->path());
        return found;
    }

    fs::path root_;
    FileServer server_;
    std::unique_ptr<URLSessionManager> manager_ = std::make_unique<URLSessionManager>();
};

TEST_F(URLSessionManagerTest, MovesTheDownloadWhereTheDestinationSaysAndReportsOnTheMainThread) {
    fs::path target = foundation::Sandbox::current().documents() / "CaseMaterial" / "message.mp3";
    fs::path seenTemporary;
    std::string seenName;
    long long lastWritten = 0, lastExpected = 0;
    bool destinationOnMainThread = true;
    auto outcome = download(
        server_.url("/voice/message.mp3"),
        [&](const fs::path& temporary, const URLSessionResponse& response) {
            seenTemporary = temporary;
            seenName = response.suggestedFilename();
            destinationOnMainThread = foundation::isMainThread();
            EXPECT_TRUE(fs::exists(temporary));
            return target;
        },
        [&](long long written, long long expected) {
            EXPECT_TRUE(foundation::isMainThread());
            EXPECT_GE(written, lastWritten);
            lastWritten = written;
            lastExpected = expected;
        });
    ASSERT_FALSE(outcome->error) << outcome->error->description;
    EXPECT_TRUE(outcome->onMainThread);
    // The destination is asked (and the file moved) on the transfer's worker, not the main thread.
    EXPECT_FALSE(destinationOnMainThread);
    EXPECT_EQ(outcome->response.statusCode, 200);
    EXPECT_EQ(outcome->response.MIMEType, "audio/mpeg");
    EXPECT_EQ(outcome->response.expectedContentLength, static_cast<long long>(server_.body.size()));
    EXPECT_EQ(seenName, "message.mp3");
    EXPECT_EQ(outcome->path, target);
    EXPECT_EQ(foundation::files::read(target).value_or(""), server_.body);
    EXPECT_FALSE(fs::exists(seenTemporary));
    // Progress arrives on the main queue; let the last report in before reading it.
    RunLoop::main().drain();
    EXPECT_EQ(lastWritten, static_cast<long long>(server_.body.size()));
    EXPECT_EQ(lastExpected, static_cast<long long>(server_.body.size()));
}

TEST_F(URLSessionManagerTest, FollowsRedirectsAndReplacesAnExistingFile) {
    fs::path target = foundation::Sandbox::current().documents() / "voice.mp3";
    ASSERT_TRUE(foundation::files::writeAtomically(target, "old content"));
    auto outcome = download(server_.url("/moved"), [&](const fs::path&, const URLSessionResponse&) { return target; });
    ASSERT_FALSE(outcome->error) << outcome->error->description;
    EXPECT_EQ(outcome->response.URL, server_.url("/voice/message.mp3"));
    EXPECT_EQ(foundation::files::read(target).value_or(""), server_.body);
}

TEST_F(URLSessionManagerTest, HTTPErrorStatusesAreErrorsAndMoveNothing) {
    for (const auto& [path, status] : {std::pair<std::string, int>{"/voice/missing.mp3", 404}, {"/broken", 500}}) {
        bool destinationCalled = false;
        auto outcome = download(server_.url(path), [&](const fs::path&, const URLSessionResponse&) {
            destinationCalled = true;
            return foundation::Sandbox::current().documents() / "never.mp3";
        });
        ASSERT_TRUE(outcome->error) << path;
        EXPECT_TRUE(outcome->onMainThread);
        EXPECT_EQ(outcome->error->kind, URLSessionError::Kind::HTTPStatus);
        EXPECT_EQ(outcome->error->code, status);
        EXPECT_EQ(outcome->response.statusCode, status);
        EXPECT_TRUE(outcome->path.empty());
        EXPECT_FALSE(destinationCalled);
    }
    // Neither the error bodies nor their temporary files are left anywhere in the sandbox.
    EXPECT_TRUE(filesIn(root_).empty());
}

TEST_F(URLSessionManagerTest, TransportFailuresAndBadRequestsReachTheCompletion) {
    // A port nobody listens on.
    int closedPort = unusedPort();
    auto refused = download("http://127.0.0.1:" + std::to_string(closedPort) + "/x.mp3",
                            [](const fs::path&, const URLSessionResponse&) { return fs::path("/never"); });
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->kind, URLSessionError::Kind::Transport);
    EXPECT_EQ(refused->response.statusCode, 0);

    auto empty = download("", nullptr);
    ASSERT_TRUE(empty->error);
    EXPECT_EQ(empty->error->kind, URLSessionError::Kind::BadURL);

    auto malformed = download("nonsense://what", nullptr);
    ASSERT_TRUE(malformed->error);
    EXPECT_EQ(malformed->error->kind, URLSessionError::Kind::BadURL);
    EXPECT_TRUE(filesIn(root_).empty());
}

TEST_F(URLSessionManagerTest, WithoutADestinationTheDownloadIsDropped) {
    auto outcome = download(server_.url("/voice/message.mp3"), [](const fs::path&, const URLSessionResponse&) { return fs::path(); });
    EXPECT_FALSE(outcome->error);
    EXPECT_TRUE(outcome->path.empty());
    EXPECT_TRUE(filesIn(root_).empty());
}

TEST_F(URLSessionManagerTest, SessionHeadersAndCancellation) {
    URLSessionConfiguration configuration;
    configuration.HTTPAdditionalHeaders["X-Client"] = "veskard";
    URLSessionManager manager(configuration);
    bool done = false;
    auto task = manager.downloadTaskWithRequest(
        URLSessionRequest::requestWithURL(server_.url("/voice/message.mp3")), nullptr, nullptr,
        [&](const URLSessionResponse&, const fs::path&, const std::optional<URLSessionError>& error) {
            EXPECT_FALSE(error);
            done = true;
        });
    task->resume();
    task->resume();  // a second start does nothing
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 20));
    EXPECT_EQ(server_.lastAgent(), "veskard");

    std::optional<URLSessionError> cancelError;
    auto cancelled = manager.downloadTaskWithRequest(
        URLSessionRequest::requestWithURL(server_.url("/voice/message.mp3")), nullptr, nullptr,
        [&](const URLSessionResponse&, const fs::path&, const std::optional<URLSessionError>& error) { cancelError = error; });
    cancelled->cancel();
    cancelled->resume();  // too late: it stays cancelled
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return cancelError.has_value(); }, 20));
    EXPECT_EQ(cancelError->kind, URLSessionError::Kind::Cancelled);
}

}  // namespace

namespace {

// An address of another scheme, pointing at the tripwire ("PORT") where it names a host.
class SchemeTest : public URLSessionManagerTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string aimed(const std::string& pattern) const {
        std::string url = pattern;
        if (size_t at = url.find("PORT"); at != std::string::npos) url.replace(at, 4, std::to_string(tripwire_.port()));
        return url;
    }
    hostile::Tripwire tripwire_;
    hostile::Server hostile_;
};

TEST_P(SchemeTest, OnlyWebAddressesAreFetchedAskedForOrRedirectedTo) {
    const std::string target = aimed(GetParam());
    hostile_.redirect("/away", target);
    for (const std::string& url : {target, hostile_.url("/away")}) {
        SCOPED_TRACE(url);
        bool destinationAsked = false;
        auto outcome = download(url, [&](const fs::path&, const URLSessionResponse&) {
            destinationAsked = true;
            return foundation::Sandbox::current().documents() / "taken";
        });
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->kind, URLSessionError::Kind::BadURL);
        EXPECT_FALSE(destinationAsked);
    }
    EXPECT_EQ(hostile_.hits("/away"), 1);
    EXPECT_EQ(tripwire_.connections(), 0) << "nothing went where the address pointed";
    EXPECT_TRUE(filesIn(root_).empty());
}

INSTANTIATE_TEST_SUITE_P(Schemes, SchemeTest,
                         ::testing::Values("file:///etc/passwd", "FILE:///dev/zero", "gopher://127.0.0.1:PORT/_SET%20x",
                                           "dict://127.0.0.1:PORT/info", "ftp://127.0.0.1:PORT/voice.mp3",
                                           "smtp://127.0.0.1:PORT/", "telnet://127.0.0.1:PORT",
                                           "127.0.0.1:PORT/voice.mp3"));

TEST_F(URLSessionManagerTest, AFailedOrRefusedDownloadIsLoggedWithoutItsQueryValues) {
    std::vector<std::string> lines;
    std::mutex mutex;
    foundation::setLogSink([&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    const std::string query = "?userid=U20001X&sn=5f2b9c0e7d41&telephone=13911112222#13833334444";
    EXPECT_TRUE(download(server_.url("/voice/missing.mp3") + query, nullptr)->error);
    EXPECT_TRUE(download("ftp://user:pw13700001111@127.0.0.1/a.mp3" + query, nullptr)->error);
    foundation::setLogSink(nullptr);
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    for (const char* value : {"U20001X", "5f2b9c0e7d41", "13911112222", "13833334444", "13700001111"})
        EXPECT_EQ(all.find(value), std::string::npos) << value << " in:\n" << all;
    EXPECT_NE(all.find("/voice/missing.mp3?userid&sn&telephone failed"), std::string::npos) << all;
}

// A reply that never ends, with or without announcing its length.
class LimitTest : public URLSessionManagerTest, public ::testing::WithParamInterface<long long> {
protected:
    static constexpr long long kLimit = 1 << 20;
    static constexpr long long kCap = 64ll << 20;
    hostile::Server hostile_;
};

TEST_P(LimitTest, AnEndlessBodyIsCutAtTheLimitAndLeavesNothing) {
    hostile_.endless("/voice.mp3", std::string(16 * 1024, '\xff'), kCap, GetParam());
    URLSessionConfiguration configuration;
    configuration.maximumContentLength = kLimit;
    manager_ = std::make_unique<URLSessionManager>(configuration);
    bool destinationAsked = false;
    auto outcome = download(hostile_.url("/voice.mp3"), [&](const fs::path&, const URLSessionResponse&) {
        destinationAsked = true;
        return foundation::Sandbox::current().documents() / "voice.mp3";
    });
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->kind, URLSessionError::Kind::TooLarge);
    EXPECT_FALSE(destinationAsked);
    EXPECT_LT(hostile_.bytesSent("/voice.mp3"), kCap);
    EXPECT_TRUE(filesIn(root_).empty());
}

INSTANTIATE_TEST_SUITE_P(Lengths, LimitTest, ::testing::Values(0ll, 1ll << 40));

TEST_F(URLSessionManagerTest, ATransferPastItsTimeLimitFailsAndLeavesNothing) {
    hostile::Server hostile;
    hostile.trickle("/slow.mp3", "x", 0.05);
    URLSessionConfiguration configuration;
    configuration.timeoutIntervalForResource = 0.5;
    manager_ = std::make_unique<URLSessionManager>(configuration);
    auto outcome = download(hostile.url("/slow.mp3"), [](const fs::path&, const URLSessionResponse&) {
        return foundation::Sandbox::current().documents() / "slow.mp3";
    });
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->kind, URLSessionError::Kind::TimedOut);
    EXPECT_GT(hostile.bytesSent("/slow.mp3"), 0);
    EXPECT_TRUE(filesIn(root_).empty());
}

}  // namespace

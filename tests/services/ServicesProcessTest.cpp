// The shipped executable as a real process: it listens where asked, serves, and stops on SIGTERM.
#include <gtest/gtest.h>

#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "LineClient.h"

namespace {

struct ServicesProcess {
    explicit ServicesProcess(const char* subcommand, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {RUCKMOOR_SERVICES, subcommand, "--port", "0", "--bind", "127.0.0.1"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::execv(RUCKMOOR_SERVICES, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        stdoutFd = out[0];
    }
    ~ServicesProcess() {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (stdoutFd >= 0) ::close(stdoutFd);
    }
    /// The port from the "... listening on port N" line, or 0 when none came within 10 s.
    uint16_t ListeningPort() {
        std::string text;
        pollfd readable{stdoutFd, POLLIN, 0};
        while (text.find('\n') == std::string::npos && ::poll(&readable, 1, 10000) == 1) {
            char chunk[256];
            const ssize_t n = ::read(stdoutFd, chunk, sizeof chunk);
            if (n <= 0) break;
            text.append(chunk, static_cast<size_t>(n));
        }
        const size_t at = text.find("listening on port ");
        return at == std::string::npos ? 0 : static_cast<uint16_t>(std::stoi(text.substr(at + 18)));
    }
    /// Sends SIGTERM and returns the exit status (-1 when it did not exit within 10 s).
    int Terminate() {
        const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        ::kill(pid, SIGTERM);
        pollfd done{exited, POLLIN, 0};
        const bool ended = exited >= 0 && ::poll(&done, 1, 10000) == 1;
        if (exited >= 0) ::close(exited);
        int status = 0;
        if (!ended || ::waitpid(pid, &status, 0) != pid) return -1;
        reaped = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid = -1;
    int stdoutFd = -1;
    bool reaped = false;
};

TEST(ServicesProcess, MatchmakerServesAndStops) {
    ServicesProcess process("matchmaker");
    const uint16_t port = process.ListeningPort();
    ASSERT_NE(port, 0);
    Services::LineClient client(port);
    EXPECT_EQ(client.Ask("2|a|\"\",4|0,name,\"Room\""), "a|1,1");
    EXPECT_EQ(client.Ask("1|b|0,10,1"), "b|1,\"\",1|0,name,\"Room\"");
    EXPECT_EQ(process.Terminate(), 0);
}

TEST(ServicesProcess, LookupServesAndStops) {
    ServicesProcess process("lookup");
    const uint16_t port = process.ListeningPort();
    ASSERT_NE(port, 0);
    httplib::Client client("127.0.0.1", port);
    auto response = client.Get("/");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "127.0.0.1");
    EXPECT_EQ(process.Terminate(), 0);
}

TEST(ServicesProcess, RegistryServesWithThePasswordOfItsFileAndStops) {
    const std::string passwordFile = ::testing::TempDir() + "registry-password-" + std::to_string(::getpid());
    std::ofstream(passwordFile) << "s3cret&\n";
    ServicesProcess process("registry", {"--password-file", passwordFile, "--namespace", "urn:test"});
    const uint16_t port = process.ListeningPort();
    ASSERT_NE(port, 0);
    httplib::Client client("127.0.0.1", port);
    auto fetch = [&](const std::string& password) {
        return client.Post("/dbhand.asmx",
                           R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>)"
                           R"(<GetSingleConf xmlns="urn:test"><DBserver>stats.mdb</DBserver><mID>1</mID><Password>)" +
                               password + "</Password></GetSingleConf></s:Body></s:Envelope>",
                           "text/xml; charset=utf-8");
    };
    auto good = fetch("s3cret&amp;");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->status, 200);
    auto bad = fetch("&amp;&amp;*&amp;&amp;^++q");  // the built-in default no longer opens it
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 500);
    EXPECT_EQ(process.Terminate(), 0);
    std::remove(passwordFile.c_str());
}

}  // namespace

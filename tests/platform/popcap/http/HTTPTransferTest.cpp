/*
 * Runs Sexy::HTTPTransfer against a loopback server with a canned answer and checks what it sends,
 * what it reads back and how it ends. A transfer is started by SendRequestString, then WaitFor is
 * called with a time limit, after which the final result code, HTTP status and content are read.
 * The last two tests need no server: they feed in malformed requests and hosts, and check the
 * static helpers that recognise loopback hosts and pick the URL scheme.
 */
#include <sexy/HTTPTransfer.h>

#include <gtest/gtest.h>

#include "netkit/LoopbackServer.h"

#include <string>

using netkit::LoopbackServer;
using netkit::ok_answer;

TEST(SexyHTTPTransfer, PostsTheRawRequestAndReadsTheAnswer) {
    LoopbackServer server(ok_answer("thanks"));
    Sexy::HTTPTransfer transfer;
    EXPECT_EQ(transfer.GetResultCode(), Sexy::HTTPTransfer::RESULT_NOT_STARTED);
    std::string body = "--b\r\nContent-Disposition: form-data; name=\"prod\"\r\n\r\nBrisvale\r\n--b--\r\n";
    // Content-Length is computed from the body itself, so the two still agree after the body is
    // edited.
    std::string request = "POST /dumps/dump.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                          "User-Agent: Mozilla/4.0 (compatible; popcap)\r\nHost: " + server.host() +
                          "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    ASSERT_TRUE(transfer.SendRequestString(server.host(), request));
    ASSERT_TRUE(transfer.WaitFor(10000));
    EXPECT_EQ(transfer.UpdateStatus(), Sexy::HTTPTransfer::RESULT_DONE) << transfer.GetErrorText();
    EXPECT_EQ(transfer.GetContent(), "thanks");
    EXPECT_EQ(transfer.GetHTTPStatus(), 200);
    std::string seen = server.request();
    // With position 0, rfind can match only at the very start, so a result of 0 means the request
    // line came first.
    EXPECT_EQ(seen.rfind("POST /dumps/dump.php HTTP/1.1\r\n", 0), 0u) << seen;
    EXPECT_NE(seen.find("User-Agent: Mozilla/4.0 (compatible; popcap)\r\n"), std::string::npos);
    EXPECT_NE(seen.find("Content-Type: multipart/form-data; boundary=b\r\n"), std::string::npos);
    EXPECT_EQ(seen.substr(seen.size() - body.size()), body);
    transfer.Reset();
    EXPECT_EQ(transfer.GetResultCode(), Sexy::HTTPTransfer::RESULT_NOT_STARTED);
    EXPECT_EQ(transfer.GetContent(), "");
}

TEST(SexyHTTPTransfer, ErrorStatusFails) {
    LoopbackServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    Sexy::HTTPTransfer transfer;
    ASSERT_TRUE(transfer.SendRequestString(server.host(), "GET /patches/patches.php HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(transfer.WaitFor(10000));
    EXPECT_EQ(transfer.GetResultCode(), Sexy::HTTPTransfer::RESULT_FAILED);
    EXPECT_EQ(transfer.GetHTTPStatus(), 404);
}

TEST(SexyHTTPTransfer, StallEndsInFailure) {
    LoopbackServer server("");
    Sexy::HTTPTransfer transfer;
    // All three limits are larger than the 200 of the first wait and smaller than the 15000 of the
    // second, so the first finds the transfer running and the second sees it end.
    transfer.SetTimeouts({2000, 8000, 1000});
    ASSERT_TRUE(transfer.SendRequestString(server.host(), "GET / HTTP/1.1\r\n\r\n"));
    EXPECT_FALSE(transfer.WaitFor(200)) << "still running while the server is silent";
    EXPECT_EQ(transfer.GetResultCode(), Sexy::HTTPTransfer::RESULT_RUNNING);
    EXPECT_FALSE(transfer.SendRequestString(server.host(), "GET / HTTP/1.1\r\n\r\n")) << "one at a time";
    ASSERT_TRUE(transfer.WaitFor(15000));
    EXPECT_EQ(transfer.GetResultCode(), Sexy::HTTPTransfer::RESULT_FAILED);
    EXPECT_FALSE(transfer.GetErrorText().empty());
}

TEST(SexyHTTPTransfer, AbortStopsARunningTransfer) {
    LoopbackServer server("");
    Sexy::HTTPTransfer transfer;
    ASSERT_TRUE(transfer.SendRequestString(server.host(), "GET / HTTP/1.1\r\n\r\n"));
    server.request();
    transfer.Abort();
    // The result is read only after this wait, so the test does not depend on the transfer having
    // ended when Abort returns.
    ASSERT_TRUE(transfer.WaitFor(10000));
    EXPECT_EQ(transfer.GetResultCode(), Sexy::HTTPTransfer::RESULT_ABORTED);
}

TEST(SexyHTTPTransfer, RefusesMalformedRequestsAndHosts) {
    Sexy::HTTPTransfer transfer;
    struct Case {
        const char* host;
        const char* request;
    };
    for (const Case& c : {Case{"127.0.0.1:1", "get / HTTP/1.1\r\n\r\n"}, Case{"127.0.0.1:1", "GET nopath HTTP/1.1\r\n\r\n"},
                          Case{"user@evil.example", "GET / HTTP/1.1\r\n\r\n"},
                          Case{"host/path", "GET / HTTP/1.1\r\n\r\n"}, Case{"", "GET / HTTP/1.1\r\n\r\n"}}) {
        // Refusal is immediate: the call returns false and the code is already RESULT_FAILED
        // without a WaitFor. One transfer serves all cases, so a refusal must also leave it
        // usable.
        EXPECT_FALSE(transfer.SendRequestString(c.host, c.request)) << c.host << " " << c.request;
        EXPECT_EQ(transfer.GetResultCode(), Sexy::HTTPTransfer::RESULT_FAILED);
    }
}

TEST(SexyHTTPTransfer, PlainHttpOnlyForLoopback) {
    for (const char* host : {"127.0.0.1", "127.1.2.3:8080", "localhost", "LOCALHOST:99", "[::1]", "[::1]:8080"})
        EXPECT_TRUE(Sexy::HTTPTransfer::IsLoopbackHost(host)) << host;
    // These include names that merely begin with a loopback host, and an address whose last part,
    // 256, is out of range.
    for (const char* host : {"128.0.0.1", "10.0.0.1", "example.com", "127.0.0.1.example.com", "localhost.example",
                             "[::2]", "127.0.0.256"})
        EXPECT_FALSE(Sexy::HTTPTransfer::IsLoopbackHost(host)) << host;
    EXPECT_EQ(Sexy::HTTPTransfer::UrlFor("crash.example.com", "/dumps/dump.php"), "https://crash.example.com/dumps/dump.php");
    EXPECT_EQ(Sexy::HTTPTransfer::UrlFor("127.0.0.1:8080", "/x"), "http://127.0.0.1:8080/x");
}

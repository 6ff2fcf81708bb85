/*
 * Checks the Md5 class against known digests and pins the order of calls it accepts. A computation
 * runs init, then any number of update calls, then finish, after which value gives the digest
 * again until the object is started anew. Most tests turn the digest into hex text so that a
 * mismatch is readable.
 */
#include "m/crypt/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using orvex::crypt::Md5;

namespace {

// Each byte gives two digits, and buf has room for them and the terminator. The zero-padded format
// matters: a byte of 5 must print as 05, or the text would be too short.
std::string hex(const unsigned char* digest, unsigned size) {
    std::string out;
    char buf[3];
    for (unsigned i = 0; i < size; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", digest[i]);
        out += buf;
    }
    return out;
}

std::string md5_of(const std::string& text) {
    Md5 h;
    h.init();
    h.update(text.data(), text.size());
    return hex(h.finish(), h.size());
}

} // namespace

TEST(Md5, Rfc1321TestSuite) {
    struct Case { const char* input; const char* digest; };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(md5_of(c.input), c.digest) << '"' << c.input << '"';
}

TEST(Md5, PaddingBoundaries) {
    // 55, 56 and 64 bytes straddle the one-block / two-block padding cases.
    EXPECT_EQ(md5_of(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    // Padding adds one marker byte and an 8-byte length. 55 + 1 + 8 = 64 fills one block exactly,
    // while 56 bytes already need a second.
    EXPECT_EQ(md5_of(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(md5_of(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

TEST(Md5, ByteByByteEqualsOneCall) {
    const std::string text = "The quick brown fox jumps over the lazy dog, twice over, "
                             "so that the text runs past one block.";
    Md5 h;
    h.init();
    for (char c : text)
        h.update(&c, 1);
    h.finish();
    // Read through value this time, which must give the digest that finish computed.
    EXPECT_EQ(hex(h.value(), h.size()), md5_of(text));
}

TEST(Md5, ReinitStartsAFreshComputation) {
    Md5 h;
    h.init();
    h.update("junk", 4);
    h.finish();
    // Must discard both the finished state and the earlier input, or "junk" would leak into the
    // digest of "abc".
    h.init();
    h.update("abc", 3);
    EXPECT_EQ(hex(h.finish(), 16), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, OperationsOutOfOrderThrow) {
    // Runs op and compares the exception text exactly. An exception of another type is not caught
    // here and fails the test through the framework.
    auto expect_text = [](auto&& op, const char* text) {
        try {
            op();
            ADD_FAILURE() << "no exception, expected " << text;
        } catch (const orvex::crypt::Exception& e) {
            EXPECT_STREQ(e.what(), text);
        }
    };
    Md5 fresh;
    expect_text([&] { fresh.update("x", 1); }, "Precondition failed: hash is not initialized.");
    expect_text([&] { fresh.finish(); }, "Precondition failed: hash is not initialized.");
    expect_text([&] { fresh.value(); }, "Hash processing is not finished.");

    Md5 running;
    running.init();
    expect_text([&] { running.value(); }, "Hash processing is not finished.");
    running.finish();
    // finish ends the computation, so update is refused with the same text as on an object that
    // was not initialised.
    expect_text([&] { running.update("x", 1); }, "Precondition failed: hash is not initialized.");
    EXPECT_EQ(running.size(), 16u);
}

/*
 * Tests CTranslationCache on its own and through CTranslationClient. The cache is keyed on
 * direction and source text, evicts the least recently used entry, counts hits and misses, and
 * stays within its byte limits. The client consults it before each call and stores only successful
 * replies. It keeps the cache when rebound to the same host and drops it for a different host.
 */
#include "translation/TranslationCache.h"

#include "ScriptedRpcServer.h"

#include "translation/TranslationClient.h"

#include <gtest/gtest.h>

using testsupport::RpcPeer;
using testsupport::ScriptedRpcServer;

// Capacity is 2. The misses are the first Find and the lookup of the evicted key, 2 in all. The
// hits are the two Finds after storing and the two after eviction, 4 in all. Storing (3, salut)
// evicts (1, hola) because (0, hola) was looked up after it.
TEST(TranslationCache, AnswersRepeatsAndForgetsTheLeastRecentlyUsed) {
    CTranslationCache cache(2);
    EXPECT_EQ(cache.Find(1, "hola"), std::nullopt);
    cache.Store(1, "hola", "hello");
    cache.Store(0, "hola", "hola!");
    // The direction is part of the key.
    EXPECT_EQ(cache.Find(1, "hola"), "hello");
    EXPECT_EQ(cache.Find(0, "hola"), "hola!");
    // "hola" in direction 1 was used longer ago than direction 0, so it goes first.
    cache.Store(3, "salut", "hi");
    EXPECT_EQ(cache.Find(1, "hola"), std::nullopt);
    EXPECT_EQ(cache.Find(0, "hola"), "hola!");
    EXPECT_EQ(cache.Find(3, "salut"), "hi");
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(cache.Hits(), 4u);
    EXPECT_EQ(cache.Misses(), 2u);
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(cache.Find(3, "salut"), std::nullopt);
}

// An entry count of 100000 is never reached here, so only the byte limits decide what stays.
TEST(TranslationCache, StaysWithinItsBytes) {
    CTranslationCache cache(100000);
    // Too big for a chat line: never kept.
    cache.Store(0, "x", std::string(CTranslationCache::kMaxEntryBytes, 'y'));
    EXPECT_EQ(cache.Size(), 0u);
    const std::string big(CTranslationCache::kMaxEntryBytes / 2, 'z');
    const std::size_t fits = CTranslationCache::kMaxBytes / big.size();
    // Values half of kMaxEntryBytes are stored twice as many times as kMaxBytes could hold by
    // value size alone. The test expects strictly fewer than fits to remain, with the newest entry
    // still present.
    for (std::size_t i = 0; i < 2 * fits; ++i)
        cache.Store(0, std::to_string(i), big);
    EXPECT_LT(cache.Size(), fits);
    EXPECT_EQ(cache.Find(0, std::to_string(2 * fits - 1)), big);
}

// Both servers share one script and one counter. The script wraps the text up to its first NUL in
// angle brackets, because request text arrives zero-padded. Three identical calls reach the server
// once. Rebinding to the same endpoint keeps the cache, while the second server's endpoint clears
// it, so the next call is the second server call.
TEST(TranslationCache, TheClientCallsOncePerPairAndForgetsOnAnotherHost) {
    std::atomic<int> calls = 0;
    const auto script = testsupport::translatingScript([&](const TranslateRequest& request) {
        ++calls;
        const std::string text = "<" + std::string(request.text.c_str()) + ">";
        return TranslateReply{uint32_t(text.size()), text, 0};
    });
    ScriptedRpcServer first(script);
    ScriptedRpcServer second(script);
    const std::string firstHost = "127.0.0.1[" + std::to_string(first.port()) + "]";
    const std::string secondHost = "127.0.0.1[" + std::to_string(second.port()) + "]";
    CTranslationClient client;
    ASSERT_EQ(client.BindTranslationServer(testsupport::fixedHost(firstHost)), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.GetTranslation(1, "hola"), "<hola>");
    EXPECT_EQ(calls, 1);
    // Binding again to the same host keeps what it translated.
    ASSERT_EQ(client.BindTranslationServer(testsupport::fixedHost(firstHost)), 0u);
    EXPECT_EQ(client.GetTranslation(1, "hola"), "<hola>");
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(client.BindTranslationServer(testsupport::fixedHost(secondHost)), 0u);
    EXPECT_EQ(client.GetTranslation(1, "hola"), "<hola>");
    EXPECT_EQ(calls, 2);
}

// The first call is answered with status 42 and later ones with 0. The second call reaching the
// server shows that the error text was not cached.
TEST(TranslationCache, AFailedCallIsNotKept) {
    std::atomic<int> calls = 0;
    ScriptedRpcServer server(testsupport::translatingScript([&](const TranslateRequest&) {
        return TranslateReply{0, std::nullopt, uint32_t(++calls == 1 ? 42 : 0)};
    }));
    CTranslationClient client;
    ASSERT_EQ(client.BindTranslationServer(
                  testsupport::fixedHost("127.0.0.1[" + std::to_string(server.port()) + "]")),
              0u);
    EXPECT_EQ(client.GetTranslation(1, "hola"), "Translation Error = 42\n");
    client.GetTranslation(1, "hola");
    EXPECT_EQ(calls, 2);
}

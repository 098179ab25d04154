/*
 * Checks the translation RPC against independent implementations in three tests: the project's
 * client against an impacket server script, an impacket client script against scripted mapper and
 * translation stubs, and a call recorded at the stubs' sockets and checked with tshark. A test
 * whose external tool is missing skips or fails through PARLEVOX_SKIP_OR_FAIL_WITHOUT_PEER. The
 * stubs answer with upperCaseReply, so the expected results can be worked out by hand.
 */
#include "support/RequirePeer.h"

#include "translation/PcapWriter.h"
#include "translation/ScriptedRpcServer.h"
#include "translation/TranslationClient.h"
#include "translation/TranslationDirection.h"
#include "translation/rpc/RpcStatus.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::fixedHost;
using testsupport::RpcPeer;
using testsupport::ScriptedRpcServer;

namespace {

// The scripts are read from the source tree. The environment variable, when set, overrides the
// directory compiled in.
QString scriptPath(const char* name) {
    const QString root = qEnvironmentVariable("PARLEVOX_SOURCE_DIR", PARLEVOX_TEST_SOURCE_DIR);
    return QDir(root).filePath(QStringLiteral("tests/integration/translation/") + name);
}

std::string endpointOf(uint16_t port) {
    return "127.0.0.1[" + std::to_string(port) + "]";
}

// Only the text before the first NUL is used; if there is none, find returns npos and the whole
// text is kept. "fail" gives status 1234 with no text and length 0. Anything else is upper-cased
// and its length is its byte count, so "hi" gives {2, "HI", 0}. The cast to uint8_t keeps toupper
// defined for bytes above 127.
TranslateReply upperCaseReply(const TranslateRequest& request) {
    std::string text = request.text.substr(0, request.text.find('\0'));
    if (text == "fail")
        return {0, std::nullopt, 1234};
    for (char& c : text)
        c = char(std::toupper(uint8_t(c)));
    return {uint32_t(text.size()), text, 0};
}

constexpr const char* python = testsupport::debianPython;

} // namespace

// The Python server prints its port as its first line, and a port of 0 means it did not start
// properly.
TEST(TranslationInterop, OurClientAgainstImpacketServer) {
    if (!testsupport::impacketInstalled())
        PARLEVOX_SKIP_OR_FAIL_WITHOUT_PEER("python3-impacket is not installed");
    QProcess server;
    server.start(python, {scriptPath("impacket_translation_server.py")});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(server.waitForReadyRead(30000)) << server.readAllStandardError().toStdString();
    const uint16_t port = uint16_t(server.readLine().trimmed().toUInt());
    ASSERT_NE(port, 0);

    // The rows run in order on a single bound client. "again" comes last, to show the connection
    // still works after the failed call and the 4094-byte text.
    const std::string longText(4094, 'a');
    const struct {
        std::string text;
        std::string expected;
    } rows[] = {
        {"hello", "2:HELLO"},
        {"", "2:"},
        {"null", ""},
        {"fail", "Translation Error = 1234\n"},
        {longText, "2:" + std::string(4094, 'A')},
        {"again", "2:AGAIN"},
    };
    {
        // The client is destroyed at the end of this scope, before the server is stopped.
        CTranslationClient client;
        ASSERT_EQ(client.BindTranslationServer(fixedHost(endpointOf(port))), 0u);
        for (const auto& row : rows)
            EXPECT_EQ(client.GetTranslation(EnglishToFrench, row.text), row.expected)
                << row.text.size();
    }
    // Closing the server's stdin comes first, and the server is killed if it has not finished
    // within 10 s.
    server.closeWriteChannel();
    if (!server.waitForFinished(10000))
        server.kill();
    server.waitForFinished();
}

// The mapper stub points at the translator stub's port. The Python client must print the binding
// it found, then one line for each text: the upper-cased text, or STATUS 1234 for "fail".
TEST(TranslationInterop, ImpacketClientAgainstOurMapperAndStubs) {
    if (!testsupport::impacketInstalled())
        PARLEVOX_SKIP_OR_FAIL_WITHOUT_PEER("python3-impacket is not installed");
    ScriptedRpcServer translator(testsupport::translatingScript(upperCaseReply));
    ScriptedRpcServer mapper(testsupport::endpointMapperScript(translator.port()));
    QProcess client;
    client.start(python, {scriptPath("impacket_translation_client.py"),
                          QString::number(mapper.port()), "hi", "fail", "bonjour"});
    ASSERT_TRUE(client.waitForFinished(60000));
    const QString output = QString::fromLatin1(client.readAllStandardOutput());
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    const QString expected = QStringLiteral("BINDING ncacn_ip_tcp:127.0.0.1[%1]\nHI\nSTATUS 1234\n"
                                            "BONJOUR\n")
                                 .arg(translator.port());
    EXPECT_EQ(output.toStdString(), expected.toStdString());
}

// Capturing on the loopback interface sees no packets in some sandboxes, so the conversation is
// recorded at the server's socket and written as a capture file for the dissector.
TEST(TranslationInterop, TsharkDissectsARecordedCallWithoutComplaint) {
    const QString tshark = QStandardPaths::findExecutable("tshark");
    if (tshark.isEmpty())
        PARLEVOX_SKIP_OR_FAIL_WITHOUT_PEER("tshark is not installed");
    // Both stubs record into this one transcript, so the capture holds the mapper and translator
    // conversations together.
    testsupport::RpcTranscript transcript;
    // The server takes small fragments so that the long request travels in several.
    ScriptedRpcServer translator(
        [](RpcPeer& peer) {
            if (!peer.acceptBind(1432))
                return;
            // Requests are served one after another on the same connection until readRequest
            // fails. A request that cannot be decoded, or whose text begins with "fault", gets a
            // fault PDU and the loop goes on.
            for (;;) {
                rpc::Pdu first;
                const auto stub = peer.readRequest(&first);
                if (!stub)
                    return;
                const auto request = decodeTranslateRequest(*stub, first.header.drep);
                if (!request || request->text.rfind("fault", 0) == 0) {
                    peer.send(RpcPeer::fault(first.header.callId, rpc::nca::opRangeError));
                    continue;
                }
                peer.send(RpcPeer::response(first.header.callId,
                                            encodeTranslateResponse(upperCaseReply(*request))));
            }
        },
        &transcript);
    ScriptedRpcServer mapper(testsupport::endpointMapperScript(translator.port()), &transcript);
    {
        rpc::RpcOptions options;
        options.endpointMapperPort = mapper.port();
        CTranslationClient client(options);
        // The host has no bracketed port, so the client must ask the mapper at mapper.port() for
        // the endpoint.
        ASSERT_EQ(client.BindTranslationServer(fixedHost("127.0.0.1")), 0u);
        EXPECT_EQ(client.GetTranslation(EnglishToFrench, "hi"), "HI");
        EXPECT_EQ(client.GetTranslation(EnglishToFrench, std::string(4094, 'b')),
                  std::string(4094, 'B'));
        // A fault PDU with opRangeError must reach the caller as the error text for
        // procnumOutOfRange.
        EXPECT_EQ(client.GetTranslation(EnglishToFrench, "fault"),
                  TranslationErrorText(rpc::status::procnumOutOfRange));
    }

    QTemporaryDir dir;
    const QString capture = dir.filePath("rpc.pcap");
    ASSERT_TRUE(testsupport::PcapWriter().write(capture, transcript.snapshot()));
    // Both stubs listen on system-chosen ports, so tshark is told to decode each of them as
    // dcerpc.
    const QStringList decodeAs = {"-d",
                                  QStringLiteral("tcp.port==%1,dcerpc").arg(translator.port()),
                                  "-d", QStringLiteral("tcp.port==%1,dcerpc").arg(mapper.port())};
    auto run = [&](const QStringList& arguments) {
        QProcess reader;
        reader.start(tshark, QStringList{"-r", capture} + arguments + decodeAs);
        EXPECT_TRUE(reader.waitForFinished(60000));
        return QString::fromUtf8(reader.readAllStandardOutput());
    };

    const QString types = run({"-Y", "dcerpc", "-T", "fields", "-e", "dcerpc.pkt_type"});
    // 11 bind, 12 bind_ack, 0 request (twice per fragment train), 2 response, 3 fault.
    const QStringList seen = types.split('\n', Qt::SkipEmptyParts);
    for (const char* type : {"11", "12", "0", "2", "3"})
        EXPECT_TRUE(seen.contains(type)) << "no PDU of type " << type << " in\n"
                                         << types.toStdString();
    // The filter matches any malformed packet or error-level expert note, so the output must be
    // empty.
    EXPECT_EQ(run({"-Y", "_ws.malformed || _ws.expert.severity >= error"}).trimmed().toStdString(),
              "");
    // At least one PDU without the last-fragment flag shows that the 4094-byte request was split.
    const QString fragments = run({"-Y", "dcerpc.cn_flags.last_frag == 0"});
    EXPECT_FALSE(fragments.trimmed().isEmpty()) << "the long request was not fragmented";
    // The endpoint mapper exchange is dissected down to the tower's port floor.
    const QString detail = run({"-V", "-Y", "epm"});
    EXPECT_TRUE(detail.contains(QStringLiteral("TCP Port: %1").arg(translator.port())))
        << detail.left(4000).toStdString();
}

#include "translation/ScriptedRpcServer.h"
#include "translation/TranslationClient.h"
#include "translation/TranslationDirection.h"
#include "translation/rpc/RpcStatus.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::RpcPeer;
using testsupport::ScriptedRpcServer;

namespace {

QString scriptPath(const char* name) {
    return QDir(qEnvironmentVariable("PARLEVOX_SOURCE_DIR"))
        .filePath(QStringLiteral("tests/integration/translation/") + name);
}

TranslationServerSetting fixedHost(const std::string& host) {
    return {[host](std::string& value) {
                value = host;
                return true;
            },
            {}};
}

std::string endpointOf(uint16_t port) { return "127.0.0.1[" + std::to_string(port) + "]"; }

TranslateReply upperCaseReply(const TranslateRequest& request) {
    std::string text = request.text.substr(0, request.text.find('\0'));
    if (text == "fail")
        return {0, std::nullopt, 1234};
    for (char& c : text)
        c = char(std::toupper(uint8_t(c)));
    return {uint32_t(text.size()), text, 0};
}

// Debian's interpreter, which sees python3-impacket.
constexpr const char* python = "/usr/bin/python3";

bool impacketAvailable() {
    QProcess probe;
    probe.start(python, {"-c", "import impacket.dcerpc.v5.rpcrt"});
    return probe.waitForFinished(30000) && probe.exitCode() == 0;
}

} // namespace

TEST(TranslationInterop, OurClientAgainstImpacketServer) {
    if (!impacketAvailable())
        GTEST_SKIP() << "python3-impacket is not installed";
    QProcess server;
    server.start(python, {scriptPath("impacket_translation_server.py")});
    ASSERT_TRUE(server.waitForStarted());
    ASSERT_TRUE(server.waitForReadyRead(30000)) << server.readAllStandardError().toStdString();
    const uint16_t port = uint16_t(server.readLine().trimmed().toUInt());
    ASSERT_NE(port, 0);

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
        CTranslationClient client;
        ASSERT_EQ(client.BindTranslationServer(fixedHost(endpointOf(port))), 0u);
        for (const auto& row : rows)
            EXPECT_EQ(client.GetTranslation(EnglishToFrench, row.text), row.expected)
                << row.text.size();
    }
    server.closeWriteChannel();
    if (!server.waitForFinished(10000))
        server.kill();
    server.waitForFinished();
}

TEST(TranslationInterop, ImpacketClientAgainstOurMapperAndStubs) {
    if (!impacketAvailable())
        GTEST_SKIP() << "python3-impacket is not installed";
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

TEST(TranslationInterop, TsharkDissectsACapturedCallWithoutComplaint) {
    const QString tshark = QStandardPaths::findExecutable("tshark");
    if (tshark.isEmpty())
        GTEST_SKIP() << "tshark is not installed";
    // The server takes small fragments so that the long request travels in several.
    ScriptedRpcServer translator([](RpcPeer& peer) {
        if (!peer.acceptBind(1432))
            return;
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
    });
    ScriptedRpcServer mapper(testsupport::endpointMapperScript(translator.port()));

    QTemporaryDir dir;
    const QString capture = dir.filePath("rpc.pcapng");
    const QString filter =
        QStringLiteral("tcp port %1 or tcp port %2").arg(translator.port()).arg(mapper.port());
    QProcess capturer;
    capturer.setProcessChannelMode(QProcess::MergedChannels);
    capturer.start(tshark, {"-i", "lo", "-f", filter, "-w", capture});
    QByteArray said;
    while (!said.contains("Capturing on") && capturer.waitForReadyRead(15000))
        said += capturer.readAll();
    if (!said.contains("Capturing on")) {
        capturer.kill();
        capturer.waitForFinished();
        GTEST_SKIP() << "capturing on the loopback interface is not permitted here: "
                     << said.toStdString();
    }

    {
        rpc::RpcOptions options;
        options.endpointMapperPort = mapper.port();
        CTranslationClient client(options);
        ASSERT_EQ(client.BindTranslationServer(fixedHost("127.0.0.1")), 0u);
        EXPECT_EQ(client.GetTranslation(EnglishToFrench, "hi"), "HI");
        EXPECT_EQ(client.GetTranslation(EnglishToFrench, std::string(4094, 'b')),
                  std::string(4094, 'B'));
        EXPECT_EQ(client.GetTranslation(EnglishToFrench, "fault"),
                  TranslationErrorText(rpc::status::procnumOutOfRange));
    }
    QThread::msleep(500); // let the last segments reach the capture
    capturer.terminate();
    ASSERT_TRUE(capturer.waitForFinished(15000));

    const QStringList decodeAs = {"-d", QStringLiteral("tcp.port==%1,dcerpc").arg(translator.port()),
                                  "-d", QStringLiteral("tcp.port==%1,dcerpc").arg(mapper.port())};
    QProcess reader;
    reader.start(tshark, QStringList{"-r", capture, "-o", "tcp.desegment_tcp_streams:TRUE",
                                     "-Y", "dcerpc", "-T", "fields", "-e", "dcerpc.pkt_type",
                                     "-e", "dcerpc.opnum", "-e", "_ws.malformed",
                                     "-e", "_ws.expert.severity"} +
                         decodeAs);
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QString fields = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_FALSE(fields.trimmed().isEmpty()) << reader.readAllStandardError().toStdString();
    // Packet types: 11 bind, 12 bind_ack, 0 request, 2 response, 3 fault.
    for (const char* type : {"11", "12", "0", "2", "3"})
        EXPECT_TRUE(fields.contains(QRegularExpression(QStringLiteral("(^|\\n|,)%1\\t").arg(type))))
            << "no PDU of type " << type << " in\n" << fields.toStdString();

    QProcess checker;
    checker.start(tshark, QStringList{"-r", capture, "-Y",
                                      "_ws.malformed || _ws.expert.severity >= error"} +
                              decodeAs);
    ASSERT_TRUE(checker.waitForFinished(60000));
    EXPECT_EQ(checker.readAllStandardOutput().trimmed().toStdString(), "");

    // The endpoint mapper exchange is dissected down to the tower's port floor.
    QProcess epm;
    epm.start(tshark, QStringList{"-r", capture, "-V", "-Y", "epm"} + decodeAs);
    ASSERT_TRUE(epm.waitForFinished(60000));
    const QString detail = QString::fromUtf8(epm.readAllStandardOutput());
    EXPECT_TRUE(detail.contains(QStringLiteral("TCP Port: %1").arg(translator.port())))
        << detail.left(4000).toStdString();
}

/*
 * Sends mail through the shared SmtpClient to a small SMTP server on this machine and checks both
 * ends. A send is started with an account, a message and a callback, and moves forward through
 * WaitAll or Pump; the server keeps the mails it accepted, which the tests parse and decode again.
 * Messages refused up front finish inside Send and do not reach the callback, while network
 * failures and cancelling do. Because the tests share one client instance, each leaves no send
 * running for the next. The last test checks header encoding without a server.
 */
#include "engine/net/SmtpClient.h"

#include "engine/core/Base64.h"

#include "support/LoopbackSmtp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

using engine::MailMessage;
using engine::SmtpAccount;
using engine::SmtpClient;
using engine::SmtpResult;
using engine::SmtpSecurity;
using testsupport::LoopbackSmtp;
using namespace testsupport::mime;

// Sending without TLS is accepted here because the host is the loopback address; with another host
// the client refuses this account. The timeout of 5 seconds lies below the 10 that the tests wait,
// so a stuck send reports its own error first.
SmtpAccount Loopback(int port) {
    SmtpAccount a;
    a.host = "127.0.0.1";
    a.port = port;
    a.security = SmtpSecurity::None;
    a.timeoutSeconds = 5;
    return a;
}

// The flag is kept apart from the result so that a callback that never ran cannot be mistaken for
// one that delivered a default result.
struct Outcome {
    bool called = false;
    SmtpResult result;
};

TEST(SmtpClient, SendsTheEnvelopeHeadersBodyAndAttachment) {
    LoopbackSmtp server;
    // The process id in the name keeps test runs at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("smtp-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Salud Financiera_ana.perez@example.org.jpg").string();
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end. It also holds a line with a single dot, which ends the message in SMTP if it is sent
    // raw.
    std::string picture("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\r\n.\r\nend\xFF\xD9", 21);
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the attachment is read.
    std::ofstream(path, std::ios::binary) << picture;

    auto attachment = SmtpClient::AttachmentFromFile(path);
    ASSERT_TRUE(attachment);
    MailMessage m{"tovra@example.org", "ana.perez@example.org", "Tu diploma, ¡felicidades! ñandú",
                  "Hola Ana:\nAquí está tu diploma.\n.\nÚltima línea", std::move(attachment)};
    Outcome outcome;
    // The callback refers to "outcome" and "m" on this stack frame, so both must live until
    // WaitAll has returned.
    auto send = SmtpClient::Instance().Send(Loopback(server.port), m,
                                            [&](const MailMessage& mail, const SmtpResult& r) {
                                                outcome.called = true;
                                                outcome.result = r;
                                                EXPECT_EQ(mail.subject, m.subject);
                                            });
    ASSERT_TRUE(SmtpClient::Instance().WaitAll(10));
    ASSERT_TRUE(outcome.called);
    EXPECT_TRUE(outcome.result.ok()) << outcome.result.error;
    EXPECT_TRUE(send->IsDone());

    auto mails = server.Mails();
    ASSERT_EQ(mails.size(), 1u);
    // The envelope given in the SMTP commands is checked separately from the From and To headers
    // below; the two travel independently and could disagree.
    EXPECT_EQ(mails[0].mailFrom, "<tovra@example.org>");
    EXPECT_EQ(mails[0].rcptTo, std::vector<std::string>{"<ana.perez@example.org>"});

    Entity mail = Parse(mails[0].data);
    EXPECT_EQ(mail.headers["From"], "<tovra@example.org>");
    EXPECT_EQ(mail.headers["To"], "<ana.perez@example.org>");
    EXPECT_EQ(DecodeWords(mail.headers["Subject"]), m.subject);
    EXPECT_EQ(mail.headers["MIME-Version"], "1.0");
    EXPECT_NE(mail.headers["Date"].find("+0000"), std::string::npos);
    EXPECT_NE(mail.headers["Message-ID"].find("@example.org>"), std::string::npos);

    auto parts = Parts(mail);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].headers["Content-Type"], "text/plain; charset=UTF-8");
    // Bare line feeds in the body arrive as CR LF, and the line holding only a dot comes through
    // without ending the mail early or being doubled.
    EXPECT_EQ(Decode(parts[0].body), "Hola Ana:\r\nAquí está tu diploma.\r\n.\r\nÚltima línea");
    const std::string& disposition = parts[1].headers["Content-Disposition"];
    EXPECT_EQ(parts[1].headers["Content-Type"],
              "application/octet-stream; name=\"Salud Financiera_ana.perez@example.org.jpg\"");
    // rfind with position 0 can match only at the very beginning, so this is a "starts with"
    // check; the dates that follow vary and are looked for by name.
    EXPECT_EQ(disposition.rfind("attachment; filename=\"Salud Financiera_ana.perez@example.org.jpg\";", 0),
              0u)
        << disposition;
    for (const char* date : {"creation-date=\"", "modification-date=\"", "read-date=\""})
        EXPECT_NE(disposition.find(date), std::string::npos) << date;
    EXPECT_EQ(Decode(parts[1].body), picture);
    std::filesystem::remove_all(dir);
}

TEST(SmtpClient, RefusesInjectedOrInvalidFieldsBeforeConnecting) {
    LoopbackSmtp server;
    const MailMessage good{"tovra@example.org", "ana@example.org", "Asunto", "Cuerpo", std::nullopt};
    struct Case {
        const char* what;
        MailMessage mail;
        const char* error;
    };
    // Copies the valid message and changes one field, so a refusal can only come from that field.
    auto with = [&](auto change) {
        MailMessage m = good;
        change(m);
        return m;
    };
    const Case cases[] = {
        {"receiver with a line break",
         with([](MailMessage& m) { m.to = "ana@example.org\r\nRCPT TO:<x@evil.org>"; }), "Receiver:"},
        {"sender with a line feed",
         with([](MailMessage& m) { m.from = "tovra@example.org\nBcc: x@evil.org"; }), "Sender:"},
        {"subject with a line break", with([](MailMessage& m) { m.subject = "Hola\r\nBcc: x@evil.org"; }),
         "subject"},
        {"receiver without @", with([](MailMessage& m) { m.to = "ana.example.org"; }), "\"@\""},
        {"receiver with two @", with([](MailMessage& m) { m.to = "ana@b@example.org"; }), "\"@\""},
        {"receiver in angle brackets", with([](MailMessage& m) { m.to = "<ana@example.org>"; }),
         "not allowed"},
        {"receiver with a path", with([](MailMessage& m) { m.to = "../../ana@example.org"; }), "Receiver:"},
        {"receiver with a space", with([](MailMessage& m) { m.to = "ana perez@example.org"; }),
         "not allowed"},
        {"domain without a dot", with([](MailMessage& m) { m.to = "ana@localhost"; }), "domain"},
        {"empty receiver", with([](MailMessage& m) { m.to = ""; }), "empty"},
    };
    for (const Case& c : cases) {
        bool called = false;
        std::string error;
        auto send = SmtpClient::Instance().Send(
            Loopback(server.port), c.mail, [&](const MailMessage&, const SmtpResult&) { called = true; },
            &error);
        EXPECT_TRUE(send->IsDone()) << c.what;
        // The reason is available at once in two places, the out parameter and the send's result,
        // and the callback stays silent. A caller must look at one of the first two.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(send->Result().error, error) << c.what;
        EXPECT_FALSE(called) << c.what;
    }
    EXPECT_EQ(SmtpClient::Instance().RunningCount(), 0u);

    // No TLS is for loopback only: the password would cross the network in the clear.
    SmtpAccount remote = Loopback(server.port);
    // Only the host differs from the accepted loopback account, so the refusal depends on where
    // the server is.
    remote.host = "mail.example.org";
    std::string error;
    SmtpClient::Instance().Send(remote, good, nullptr, &error);
    EXPECT_NE(error.find("only sent to a server on this machine"), std::string::npos) << error;
    // Counts connections over the whole test: neither the ten bad messages nor the remote account
    // opened one.
    EXPECT_EQ(server.Sessions(), 0);
}

TEST(SmtpClient, FailuresCompleteWithTheirError) {
    struct Case {
        const char* what;
        bool silent;
        bool refuse;
        SmtpSecurity security;
        const char* error;
    };
    // The three break off at different stages: waiting for the server to speak, after the receiver
    // is named, and when encryption is asked for. With TLS required, a server that does not offer
    // it ends the send rather than letting it continue in the clear.
    const Case cases[] = {
        {"a server that never answers", true, false, SmtpSecurity::None, "Timeout"},
        {"a refused receiver", false, true, SmtpSecurity::None, "550"},
        {"a server without STARTTLS when TLS is required", false, false, SmtpSecurity::StartTls, "STARTTLS"},
    };
    for (const Case& c : cases) {
        LoopbackSmtp server;
        server.silent = c.silent;
        server.refuseReceivers = c.refuse;
        SmtpAccount account = Loopback(server.port);
        account.security = c.security;
        // One second makes the silent case quick. The check below allows five, so a send that
        // ignored its own timeout would fail there.
        account.timeoutSeconds = 1;
        Outcome outcome;
        auto start = std::chrono::steady_clock::now();
        SmtpClient::Instance().Send(
            account, {"tovra@example.org", "ana@example.org", "Asunto", "Cuerpo", std::nullopt},
            [&](const MailMessage&, const SmtpResult& r) {
                outcome.called = true;
                outcome.result = r;
            });
        ASSERT_TRUE(SmtpClient::Instance().WaitAll(10)) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
        EXPECT_TRUE(outcome.called) << c.what;
        EXPECT_FALSE(outcome.result.ok()) << c.what;
        EXPECT_NE(outcome.result.error.find(c.error), std::string::npos)
            << c.what << ": " << outcome.result.error;
        EXPECT_TRUE(server.Mails().empty()) << c.what;
    }
}

TEST(SmtpClient, CancelEndsTheSendAsCancelled) {
    LoopbackSmtp server;
    server.silent = true;
    Outcome outcome;
    auto send = SmtpClient::Instance().Send(
        Loopback(server.port), {"tovra@example.org", "ana@example.org", "Asunto", "Cuerpo", std::nullopt},
        [&](const MailMessage&, const SmtpResult& r) {
            outcome.called = true;
            outcome.result = r;
        });
    // Gives the send a chance to start, so that Cancel acts on one in progress.
    SmtpClient::Instance().Pump();
    send->Cancel();
    // No pump follows the cancel, so the callback must have run inside Cancel itself.
    EXPECT_TRUE(outcome.called);
    EXPECT_TRUE(outcome.result.cancelled);
    EXPECT_EQ(SmtpClient::Instance().RunningCount(), 0u);
}

TEST(SmtpClient, EncodedSubjectWordsStayShortAndKeepWholeCharacters) {
    EXPECT_EQ(SmtpClient::EncodeHeaderText("Plain ASCII subject"), "Plain ASCII subject");
    // Forty times 2 + 2 + 3 bytes makes 280 bytes, too long for one encoded word. The mixed widths
    // mean that cutting at a fixed number of bytes would sooner or later split a character.
    std::string subject;
    for (int i = 0; i < 40; ++i)
        subject += "ñá€";
    std::string encoded = SmtpClient::EncodeHeaderText(subject);
    std::size_t start = 0;
    while (start < encoded.size()) {
        // Words are separated by a line break and one space, three characters, which is why the
        // next search starts at end + 3.
        auto end = encoded.find("\r\n ", start);
        std::string word = encoded.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // 75 characters is the longest encoded word that the mail standard allows, counting its
        // markers.
        EXPECT_LE(word.size(), 75u);
        std::string text = DecodeWords(word);
        // Every word decodes to whole characters: it neither begins nor ends inside one.
        ASSERT_FALSE(text.empty());
        // Bytes inside a UTF-8 character have the form 10xxxxxx and give 0x80 under this mask. "ñ"
        // is C3 B1: starting on C3 gives 0xC0 and passes, starting on B1 gives 0x80 and fails. A
        // character cut at the end of one word shows up at the start of the next.
        EXPECT_NE(static_cast<unsigned char>(text.front()) & 0xC0, 0x80);
        if (end == std::string::npos) break;
        start = end + 3;
    }
    EXPECT_EQ(DecodeWords(encoded), subject);
    // Text that looks like an encoded word is encoded, so it reads back as itself.
    EXPECT_EQ(DecodeWords(SmtpClient::EncodeHeaderText("=?UTF-8?B?eA==?=")), "=?UTF-8?B?eA==?=");
}

} // namespace

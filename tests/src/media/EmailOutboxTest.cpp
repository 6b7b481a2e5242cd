/*
 * Runs outgoing mail end to end, from picture files in the data folder to what an SMTP server on
 * loopback receives. A file's name drives the mail: the part before the underscore is its kind,
 * the part after it, less the extension, the address. Files are mailed by the save cache's chain,
 * one after another, or by a send button that writes a camera's picture to such a file first. A
 * mailed file is deleted, a failed one kept for a later chain. Sending goes on while frames step,
 * so the tests wait for mails, log lines or vanished files before checking.
 */
#include "core/TovraApp.h"
#include "localization/Localization.h"
#include "media/ButtonEffectSendEmail.h"
#include "media/ButtonEffectSendEmailWithPassword.h"
#include "media/Outbox.h"
#include "screens/KeyboardHooks.h"
#include "userdata/TempUserData.h"
#include "userdata/TovraSaveCache.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Config.h"
#include "engine/core/Files.h"
#include "engine/net/SmtpClient.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/TextureAsset.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Image.h"
#include "textentry/CustomInputField.h"

#include "support/LoopbackSmtp.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using testsupport::LoopbackSmtp;
using Tovra::Framework::Managers::TovraApp;
using Tovra::Framework::Managers::TovraSaveCache;
using namespace testsupport::mime;

// The subject expected on mails for Diploma files. It is spelled out rather than looked up, so a
// change in what the chain sends shows as a failure.
const std::string kDiplomaSubject = "Tu diploma de Tovra";
const std::string kHealthSubject = "Tu reporte de salud financiera";

// A fresh app world whose mail settings point at a server on loopback.
class EmailOutbox : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Config::Override("smtpHost", "127.0.0.1");
        // The port is known only once the server member exists, so it is read from there.
        engine::Config::Override("smtpPort", std::to_string(server.port));
        engine::Config::Override("smtpSecurity", "none");
        engine::Config::Override("smtpFrom", "tovra@example.org");
        // Kept short so that a connection that gets no answer ends well within the waits of the
        // tests.
        engine::Config::Override("smtpTimeoutSeconds", "2");
        engine::Config::Override("audio", "none"); // the sent sound plays on no device
        TovraSaveCache::Instance();
    }
    // Gives mails still under way up to five seconds to finish while the server is alive; the
    // members are destroyed only after TearDown returns.
    void TearDown() override { engine::SmtpClient::Instance().WaitAll(5); }

    std::string PathOf(const std::string& name) const { return h.dataDir() + "/" + name; }
    // The chain sends a file's bytes as they are, so the content need not be a picture that
    // decodes; one test simply writes "health" and "diploma".
    void Write(const std::string& name, const std::string& bytes = "\xFF\xD8picture\xFF\xD9") {
        ASSERT_TRUE(engine::Files::WriteAtomic(PathOf(name), bytes));
    }
    bool Exists(const std::string& name) const { return engine::Files::Exists(PathOf(name)); }
    bool WaitForMails(std::size_t count) {
        // Accepts more mails than asked for, so a surplus does not turn into a timeout. Tests that
        // care about the exact number compare it separately.
        return h.WaitFor([&] { return server.Mails().size() >= count; }, 10);
    }

    // Declared before the harness, so it is built first and destroyed last and the world never
    // outlives the server it mails to.
    LoopbackSmtp server;
    engine::testing::Harness h;
};

TEST_F(EmailOutbox, SendsEachFileInTurnToItsAddressAndDeletesItAfterTheMailWent) {
    // Written first but mailed second: the diploma goes ahead of it, as in name order, where "D"
    // comes before "S" and both before the lower-case "f" of foto.jpg.
    Write("Salud Financiera_beto@example.org.jpg", "health");
    Write("Diploma_ana.perez@example.org.jpg", "diploma");
    Write("foto.jpg");
    Write("notes.txt");

    TovraSaveCache::SendEmail();
    ASSERT_TRUE(WaitForMails(1));
    auto mails = server.Mails();
    EXPECT_EQ(mails[0].rcptTo, std::vector<std::string>{"<ana.perez@example.org>"});
    Entity first = Parse(mails[0].data);
    EXPECT_EQ(DecodeWords(first.headers["Subject"]), kDiplomaSubject);
    auto parts = Parts(first);
    ASSERT_EQ(parts.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this checks how the text
    // begins without fixing the rest.
    EXPECT_EQ(Decode(parts[0].body).rfind("¡Felicidades!", 0), 0u);
    EXPECT_EQ(Decode(parts[1].body), "diploma");

    // Accepted, but the file goes only two seconds later, and only then the next one is taken.
    ASSERT_TRUE(
        h.WaitFor([] { return engine::Log::Contains("Sent: Diploma_ana.perez@example.org.jpg"); }, 5));
    // The two seconds run from the "Sent" line awaited above, not from the server's receipt. At
    // 1.5 s the file must still be there; 0.6 s more makes 2.1 s, just past the delay.
    h.StepSeconds(1.5);
    EXPECT_TRUE(Exists("Diploma_ana.perez@example.org.jpg"));
    EXPECT_EQ(server.Mails().size(), 1u);
    h.StepSeconds(0.6);
    EXPECT_FALSE(Exists("Diploma_ana.perez@example.org.jpg"));
    EXPECT_TRUE(engine::Log::Contains("Deleted: " + PathOf("Diploma_ana.perez@example.org.jpg")));

    ASSERT_TRUE(WaitForMails(2));
    mails = server.Mails();
    EXPECT_EQ(mails[1].rcptTo, std::vector<std::string>{"<beto@example.org>"});
    EXPECT_EQ(DecodeWords(Parse(mails[1].data).headers["Subject"]), kHealthSubject);
    ASSERT_TRUE(h.WaitFor([&] { return !Exists("Salud Financiera_beto@example.org.jpg"); }, 10));

    // The stray picture goes without a mail; what is not a picture stays.
    ASSERT_TRUE(h.WaitFor([&] { return !Exists("foto.jpg"); }, 5));
    // Longer than the two-second pause between files, so a mail wrongly sent for foto.jpg or
    // notes.txt would have arrived by now.
    h.StepSeconds(3);
    EXPECT_EQ(server.Mails().size(), 2u);
    EXPECT_EQ(server.MaxConcurrent(), 1);
    EXPECT_TRUE(Exists("notes.txt"));
}

// A refusal stops the whole chain, not just one file: the second file is not tried, which the
// single session shows. A later SendEmail starts over from what is left.
TEST_F(EmailOutbox, AFailedMailKeepsItsFileAndEndsTheChain) {
    server.refuseReceivers = true;
    Write("Diploma_ana@example.org.jpg");
    Write("Diploma_beto@example.org.jpg");
    TovraSaveCache::SendEmail();
    ASSERT_TRUE(h.WaitFor([] { return engine::Log::Contains("occurred when sending mail"); }, 10));
    // The chain's error line quotes the mail's text in the brackets, whereas the send button's
    // quotes its subject, so the expected text is looked up here.
    const std::string body =
        Quarn::Framework::Localization::Localization::GetLocalizedString("DIPLOMA_EMAIL_BODY", "MAIN_MENU");
    EXPECT_TRUE(engine::Log::Contains(" occurred when sending mail [" + body + "] ")) << body;
    // Twice the two-second deletion delay, so a wrong deletion or a second attempt would show up
    // before the checks.
    h.StepSeconds(4);
    EXPECT_TRUE(Exists("Diploma_ana@example.org.jpg"));
    EXPECT_TRUE(Exists("Diploma_beto@example.org.jpg"));
    EXPECT_EQ(server.Sessions(), 1);

    // A file naming no usable address could never go: it is dropped rather than block the rest.
    server.refuseReceivers = false;
    engine::Files::Delete(PathOf("Diploma_ana@example.org.jpg"));
    // This name sorts before Diploma_beto, so the chain meets it first and has to get past it for
    // the one expected mail to arrive.
    Write("Diploma_ana@@example.org.jpg");
    TovraSaveCache::SendEmail();
    ASSERT_TRUE(WaitForMails(1));
    EXPECT_FALSE(Exists("Diploma_ana@@example.org.jpg"));
    EXPECT_EQ(server.Mails()[0].rcptTo, std::vector<std::string>{"<beto@example.org>"});
}

TEST_F(EmailOutbox, StartUpSendsTheOutboxOnlyOnline) {
    Write("Diploma_ana@example.org.jpg");
    auto* app = h.Create("App")->AddComponent<TovraApp>();
    // The delegates are called by hand, so the result does not depend on whether the machine
    // running the test is online.
    app->InternetConnectionFailedDelegate();
    h.StepSeconds(1);
    EXPECT_EQ(server.Sessions(), 0);
    EXPECT_TRUE(Exists("Diploma_ana@example.org.jpg"));

    app->InternetConnectionOKDelegate();
    ASSERT_TRUE(WaitForMails(1));
    ASSERT_TRUE(h.WaitFor([&] { return !Exists("Diploma_ana@example.org.jpg"); }, 10));

    // Online again (the diagnostics panel's check) while a chain runs: still one mail at a time.
    Write("Diploma_beto@example.org.jpg");
    Write("Diploma_carla@example.org.jpg");
    app->InternetConnectionOKDelegate();
    // The second call comes while the chain of the first is running and must not start another.
    // One earlier mail plus these two gives the three counted below, with one connection at a
    // time.
    app->InternetConnectionOKDelegate();
    ASSERT_TRUE(h.WaitFor([&] { return !Exists("Diploma_carla@example.org.jpg"); }, 15));
    EXPECT_EQ(server.Mails().size(), 3u);
    EXPECT_EQ(server.MaxConcurrent(), 1);
}

// A send button with its address field, over a "DiagnosticsCamera" whose picture is plain red.
struct SendButton {
    explicit SendButton(engine::testing::Harness& h, const std::string& attachmentName = "Diploma") {
        // The button is given no camera, so this object's name is what leads to it; renaming it
        // would break the tests that use this helper. The two-picture test sets its cameras
        // explicitly.
        auto* cameraObject = h.Create("DiagnosticsCamera");
        camera = cameraObject->AddComponent<engine::Camera>();
        // The size comes back in the written file, which must decode to 40 x 30.
        camera->targetTexture = std::make_shared<engine::RenderTexture>(40, 30);
        camera->targetTexture->texture.Fill({255, 0, 0, 255});
        field = h.Create("Address")->AddComponent<Tovra::Framework::CustomInputField>();
        auto* buttonObject = h.Create("Send");
        graphic = buttonObject->AddComponent<engine::Image>();
        button = buttonObject->AddComponent<ButtonEffectSendEmail>();
        button->emailAdress = engine::Ref<Tovra::Framework::CustomInputField>(field);
        button->subject = "Tu diploma";
        button->body = "Aquí está";
        button->attachmentName = attachmentName;
        // One frame lets the new components start before a test presses the button.
        h.StepFrames(1);
    }
    // These pointers are borrowed: the objects belong to the harness's world, so the helper must
    // not be used after it.
    engine::Camera* camera;
    Tovra::Framework::CustomInputField* field;
    engine::Image* graphic;
    ButtonEffectSendEmail* button;
};

TEST_F(EmailOutbox, SendButtonWritesTheOutboxFileMailsItAndDeletesItOnceGone) {
    SendButton b(h);
    int hidden = 0;
    Tovra::Framework::KeyboardHooks::hide = [&] { ++hidden; };
    // The trailing blanks and tab must be trimmed, since the file name and the recipient checked
    // below contain neither.
    b.field->SetText("ana@example.org \t ");
    b.button->OnPointerUp();
    // Restored right after the press because the hook refers to a local counter of this test.
    Tovra::Framework::KeyboardHooks::Reset();
    EXPECT_EQ(hidden, 1);
    // The button takes no hits while its mail is under way, which prevents a second press. It
    // takes them again once the attempt ends, whether the mail went or failed.
    EXPECT_FALSE(b.graphic->raycastTarget);
    const std::string name = "Diploma_ana@example.org.jpg";
    // The file exists as soon as the press returns, before any frame has run, so the picture is
    // kept even if sending fails.
    ASSERT_TRUE(Exists(name));
    auto written = engine::Files::Read(PathOf(name));
    auto picture = engine::ImageCodec::Decode(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(written->data()), written->size()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 40);
    EXPECT_EQ(picture->Height(), 30);
    // JPEG is lossy, so the red channel is only required to be high and not exactly 255.
    EXPECT_GT(picture->GetPixel(20, 15).r, 200);

    ASSERT_TRUE(WaitForMails(1));
    auto mail = server.Mails()[0];
    EXPECT_EQ(mail.rcptTo, std::vector<std::string>{"<ana@example.org>"});
    EXPECT_EQ(Decode(Parts(Parse(mail.data))[1].body), *written);
    ASSERT_TRUE(h.WaitFor([&] { return b.graphic->raycastTarget; }, 5));
    // Needs no wait of its own: the button comes back only after the file has been removed.
    EXPECT_FALSE(Exists(name));
    EXPECT_TRUE(engine::Log::Contains("Message [Tu diploma] sent."));
    EXPECT_TRUE(engine::Log::Contains("Removing last sent email " + name));
}

TEST_F(EmailOutbox, SendButtonOfflineLeavesTheFileForTheNextStart) {
    // Replaces the port given in SetUp, so the connection fails at once and the send ends in an
    // error.
    engine::Config::Override("smtpPort", "1"); // nothing listens there
    SendButton b(h);
    b.field->SetText("ana@example.org");
    b.button->OnPointerUp();
    ASSERT_TRUE(h.WaitFor([&] { return b.graphic->raycastTarget; }, 10));
    EXPECT_TRUE(engine::Log::Contains("occurred when sending mail [Tu diploma] "));
    EXPECT_TRUE(Exists("Diploma_ana@example.org.jpg"));
}

// A message that shows an object (hidden until then).
Message Shows(engine::SceneObject* o) {
    // Hiding happens here, when the message is built, so the object is ready to be checked without
    // further set-up.
    o->SetActive(false);
    Message m;
    m.target = engine::Ref<engine::SceneObject>(o);
    m.activation = EActivation::Activate;
    return m;
}

// The typed address becomes part of a file name and of the mail, so path separators and line
// breaks are refused along with empty text and text without an at sign. A refusal leaves no file
// and no mail, keeps the button usable and sends the refused messages.
TEST_F(EmailOutbox, SendButtonRefusesAddressesThatCouldFormAPathOrAreNotAddresses) {
    SendButton b(h);
    auto* told = h.Create("Told");
    b.button->refusedMessages = {Shows(told)};
    for (const char* typed : {"../../ana@example.org", "ana\\x@example.org", "/tmp/x@example.org",
                              "ana.example.org", "", "ana@example.org\r\nBcc: x@evil.org"}) {
        // The previous round left the object shown; hiding it again makes each address prove its
        // own refusal.
        told->SetActive(false);
        b.field->SetText(typed);
        b.button->OnPointerUp();
        EXPECT_TRUE(b.graphic->raycastTarget) << typed;
        EXPECT_TRUE(told->activeSelf()) << "the screen is told: " << typed;
        EXPECT_TRUE(engine::Files::List(h.dataDir(), "*.jpg").empty()) << typed;
    }
    // Leaves time for a mail that should not exist to reach the server before its sessions are
    // counted.
    h.StepSeconds(0.5);
    EXPECT_EQ(server.Sessions(), 0);
}

// The report and the diploma from one press: two buttons on one object, each with the camera of
// its own picture; the screen hears once they wait in the outbox.
TEST_F(EmailOutbox, TwoPicturesFromOnePressEachFromItsOwnCamera) {
    auto camera = [&](const char* name, engine::Color32 colour) {
        auto* c = h.Create(name)->AddComponent<engine::Camera>();
        c->targetTexture = std::make_shared<engine::RenderTexture>(40, 30);
        c->targetTexture->texture.Fill(colour);
        return c;
    };
    auto* report = camera("CamaraReporte", {255, 0, 0, 255});
    auto* diploma = camera("CamaraDiploma", {0, 0, 255, 255});
    auto* field = h.Create("Address")->AddComponent<Tovra::Framework::CustomInputField>();
    auto* o = h.Create("Send");
    o->AddComponent<engine::Image>();
    auto* saved = h.Create("Saved");
    auto add = [&](ButtonEffectSendEmail* b, engine::Camera* c, const char* name, const char* subject) {
        b->emailAdress = engine::Ref<Tovra::Framework::CustomInputField>(field);
        b->diagnosticsCamera = engine::Ref<engine::Camera>(c);
        b->attachmentName = name;
        b->subject = subject;
        b->body = "Aquí está";
    };
    add(o->AddComponent<ButtonEffectSendEmail>(), report, "Salud Financiera", kHealthSubject.c_str());
    auto* second = o->AddComponent<ButtonEffectSendEmail>();
    add(second, diploma, "Diploma", kDiplomaSubject.c_str());
    // Only the button pressed last carries the message, so by the time "Saved" appears both files
    // have been written.
    second->savedMessages = {Shows(saved)};
    h.StepFrames(1);

    field->SetText("ana@example.org");
    for (auto* b : o->GetComponents<ButtonEffectSendEmail>())
        b->OnPointerUp();
    // Checked before any further frame, so the message must come from saving the file and not from
    // the mail being accepted.
    EXPECT_TRUE(saved->activeSelf());
    auto colourOf = [&](const std::string& name) {
        auto bytes = engine::Files::Read(PathOf(name));
        if (!bytes) return engine::Color32{};
        auto picture = engine::ImageCodec::Decode(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
        return picture ? picture->GetPixel(20, 15) : engine::Color32{};
    };
    EXPECT_GT(colourOf("Salud Financiera_ana@example.org.jpg").r, 200);
    EXPECT_GT(colourOf("Diploma_ana@example.org.jpg").b, 200);
    ASSERT_TRUE(WaitForMails(2));
    // A set, because the two buttons send independently and the order in which their mails arrive
    // is not fixed.
    std::set<std::string> subjects;
    for (const auto& mail : server.Mails()) {
        EXPECT_EQ(mail.rcptTo, std::vector<std::string>{"<ana@example.org>"});
        subjects.insert(DecodeWords(Parse(mail.data).headers["Subject"]));
    }
    EXPECT_EQ(subjects, (std::set<std::string>{kHealthSubject, kDiplomaSubject}));
}

// The typed address must match the stored one before anything is sent. The mail's text is the
// button's body with the stored password appended, and the password must not show up in the log.
TEST_F(EmailOutbox, PasswordMailGoesOnlyToTheUsersOwnAddressAndEndsWithThePassword) {
    UserDataManager::SetValueForKey("Usuario.Email", "ana@example.org");
    UserDataManager::SetValueForKey("Usuario.Contrasena", "Clave 123");
    auto* field = h.Create("Address")->AddComponent<Tovra::Framework::CustomInputField>();
    auto* o = h.Create("SendPassword");
    auto* graphic = o->AddComponent<engine::Image>();
    auto* button = o->AddComponent<ButtonEffectSendEmailWithPassword>();
    button->emailAdress = engine::Ref<Tovra::Framework::CustomInputField>(field);
    button->subject = "Tu contraseña";
    button->body = "Tu contraseña es: ";
    h.StepFrames(1);

    field->SetText("otra@example.org");
    button->OnPointerUp();
    EXPECT_TRUE(graphic->raycastTarget);
    h.StepSeconds(0.5);
    // The other address is well formed, so it is the mismatch with the stored one that keeps the
    // server from being contacted.
    EXPECT_EQ(server.Sessions(), 0);

    // Differs from the stored address only in letter case and trailing blanks, which the
    // comparison ignores. The mail still goes to the lower-case form.
    field->SetText("Ana@Example.org  ");
    button->OnPointerUp();
    ASSERT_TRUE(WaitForMails(1));
    auto mail = server.Mails()[0];
    EXPECT_EQ(mail.rcptTo, std::vector<std::string>{"<ana@example.org>"});
    Entity e = Parse(mail.data);
    // The body is decoded straight from the mail and not from a part, since this mail carries no
    // attachment.
    EXPECT_EQ(Decode(e.body), "Tu contraseña es: Clave 123");
    ASSERT_TRUE(h.WaitFor([&] { return graphic->raycastTarget; }, 5));
    // Goes through the whole captured log, so it covers the refused press as well as the mail that
    // was sent.
    for (const auto& line : engine::Log::Captured())
        EXPECT_EQ(line.text.find("Clave 123"), std::string::npos) << line.text;
}

} // namespace

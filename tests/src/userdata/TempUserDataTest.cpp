/*
 * Checks the conversion in both directions between TempUserData, a dictionary of text keys plus a
 * dictionary of lessons, and the flat UserData record. ToUserData turns keys into fields and
 * brings the progress up to date on the way; FromUserData turns fields back into keys. Town names
 * and milestones come in through UserDataHooks, and the town offset and campaign are static, so
 * the fixture or the test sets them before converting. Some conversions lose information, and the
 * tables pin down which value then takes its place.
 */
#include "userdata/TempUserData.h"
#include "userdata/UserDataHooks.h"

#include "engine/core/Config.h"
#include "engine/core/Json.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

class TempUserDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        names.clear();
        for (int i = 0; i < 300; ++i)
            names.push_back("Municipio " + std::to_string(i));
        names[0] = "Distrito Central";
        names[1] = "San Pedro Sula";
        // The hook reaches names through this, so it must only run while the fixture lives.
        UserDataHooks::municipalities = [this] { return names; };
        // With this offset, list indexes 0 to 299 stand for the town ids 10 to 309.
        TempUserData::municipalitiesIndexOffset = 10;
        TempUserData::campaignId = 3;
    }
    std::vector<std::string> names;
    engine::testing::Harness harness;
};

} // namespace

TEST_F(TempUserDataTest, DefaultUserHoldsTheKeysInTableOrder) {
    // The dictionary is written as two parallel lists, so the order of the keys shows in the text
    // and is part of what is checked.
    auto d = TempUserData::GetDefault();
    EXPECT_EQ(
        engine::Json::ToJson(d.userDict),
        R"({"keys":["Usuario.Nombre","Usuario.Apellido","Usuario.Genero","Usuario.NumeroIdentidad",)"
        R"("Usuario.FechaDeNacimiento","Usuario.Telefono","Usuario.Contrasena","Usuario.Email",)"
        R"("Usuario.Municipio","Usuario.ModifiedAt","Usuario.Marco","Usuario.Foto","Cerdo.Genero",)"
        R"("Cerdo.ColorAccesorio0","Cerdo.ColorAccesorio1","Cerdo.ColorAccesorio2","Cerdo.ColorAccesorio3",)"
        R"("Cerdo.ColorAccesorio4","Progreso.Registro"],"values":["","","0","","00/00/0000","","","","0","",)"
        R"("0","","1","0","0","0","0","0","Finalizado"]})");
    EXPECT_FALSE(d.userDict.ContainsKey("Usuario.Id"));
    EXPECT_EQ(d.lessonsDict.Count(), 0u);
}

TEST_F(TempUserDataTest, DefaultUserBecomesThisRecord) {
    engine::Config::Override("deviceEmail", "owner@example.org");
    auto d = TempUserData::GetDefault();
    UserData u = d.ToUserData();
    // Derived from the defaults: Usuario.Genero 0 is m, Cerdo.Genero 1 is the f inside
    // avatar_info, and town index 0 plus the offset of 10 is town_id 10. avatar_info is JSON kept
    // as a string inside JSON, hence the escaped quotes.
    EXPECT_EQ(
        engine::Json::ToJson(u),
        R"({"user_id":"","first_name":"","last_name":"","gender":"m","privacy":"1","id_code":"",)"
        R"("birthdate":"0000-00-00 00:00:00","phone_number":"","password":"","email":"","town_id":"10",)"
        R"("town":"Distrito Central","profile_pic":"","campaign_id":"3","device_name":"owner@example.org",)"
        R"("avatar_info":"{\"g\":\"f\",\"c1\":\"0\",\"c2\":\"0\",\"c3\":\"0\",\"c4\":\"0\",\"c5\":\"0\",\"m\":\"0\"}",)"
        R"("register_at":"","modified_at":"","lessons_played":[],"topics_played":[]})");
    EXPECT_TRUE(engine::Log::Contains("Cambapign is :3"));
}

TEST_F(TempUserDataTest, KeysBecomeRecordFields) {
    // Gender is m for 0 or a missing key and f for the other values tried. A town index is held
    // within the list before the offset is added: 9999 becomes 299 and then 309, -4 becomes 0 and
    // then 10, and text that is no number counts as 0. A missing birth date turns into 1 January
    // 1930, and Usuario.ModifiedAt is not carried over to the record.
    struct Case {
        const char* key;
        const char* value; // nullptr: the key is removed
        std::string UserData::*field;
        const char* expected;
    } cases[] = {
        {"Usuario.Genero", "0", &UserData::gender, "m"},
        {"Usuario.Genero", "1", &UserData::gender, "f"},
        {"Usuario.Genero", "7", &UserData::gender, "f"},
        {"Usuario.Genero", "x", &UserData::gender, "f"},
        {"Usuario.Genero", nullptr, &UserData::gender, "m"},
        {"Usuario.FechaDeNacimiento", "5/3/1990", &UserData::birthdate, "1990-3-5 00:00:00"},
        {"Usuario.FechaDeNacimiento", nullptr, &UserData::birthdate, "1930-1-1 00:00:00"},
        {"Usuario.Municipio", "9999", &UserData::town_id, "309"},
        {"Usuario.Municipio", "-4", &UserData::town_id, "10"},
        {"Usuario.Municipio", "1", &UserData::town, "San Pedro Sula"},
        {"Usuario.Municipio", "-1", &UserData::town, "Distrito Central"},
        {"Usuario.Municipio", "uno", &UserData::town_id, "10"},
        {"Usuario.Municipio", nullptr, &UserData::town_id, "10"},
        {"Usuario.Id", "42", &UserData::user_id, "42"},
        {"Usuario.ModifiedAt", "2019-03-05 10:00:00", &UserData::modified_at, ""},
        {"Usuario.Foto", "QUJD", &UserData::profile_pic, "QUJD"},
        {"Usuario.Nombre", "José", &UserData::first_name, "José"},
        {"Usuario.Contrasena", "clave", &UserData::password, "clave"},
    };
    for (auto& c : cases) {
        auto d = TempUserData::GetDefault();
        if (c.value)
            d.userDict.Set(c.key, c.value);
        else
            d.userDict.Remove(c.key);
        UserData u = d.ToUserData();
        EXPECT_EQ(u.*c.field, c.expected) << c.key << " = " << (c.value ? c.value : "(missing)");
    }
}

TEST_F(TempUserDataTest, RecordFieldsBecomeKeys) {
    // The offset comes off a town_id: 17 gives 7, while 4 would give -6 and is held at 0. A town
    // name is matched exactly, capitals included, and an unknown one gives -1. The zero date and
    // an empty one both become 00/00/0000.
    struct Case {
        std::string UserData::*field;
        const char* value;
        const char* key;
        const char* expected;
    } cases[] = {
        {&UserData::gender, "m", "Usuario.Genero", "0"},
        {&UserData::gender, "f", "Usuario.Genero", "1"},
        {&UserData::gender, "", "Usuario.Genero", "1"},
        {&UserData::birthdate, "1990-03-05 00:00:00", "Usuario.FechaDeNacimiento", "5/3/1990"},
        {&UserData::birthdate, "0000-00-00 00:00:00", "Usuario.FechaDeNacimiento", "00/00/0000"},
        {&UserData::birthdate, "", "Usuario.FechaDeNacimiento", "00/00/0000"},
        {&UserData::town_id, "17", "Usuario.Municipio", "7"},
        {&UserData::town_id, "4", "Usuario.Municipio", "0"},
        {&UserData::town_id, "diez", "Usuario.Municipio", "0"},
        {&UserData::town, "San Pedro Sula", "Usuario.Municipio", "1"},
        {&UserData::town, "Atlantis", "Usuario.Municipio", "-1"},
        {&UserData::town, "san pedro sula", "Usuario.Municipio", "-1"},
        {&UserData::modified_at, "2019-03-05 10:00:00", "Usuario.ModifiedAt", "2019-03-05 10:00:00"},
        {&UserData::user_id, "42", "Usuario.Id", "42"},
        {&UserData::id_code, "0801-1990-12345", "Usuario.NumeroIdentidad", "0801-1990-12345"},
    };
    for (auto& c : cases) {
        UserData u;
        u.*c.field = c.value;
        auto d = TempUserData::FromUserData(u);
        EXPECT_EQ(d.GetDictData(c.key, "(missing)"), c.expected) << c.key << " from '" << c.value << "'";
    }
}

TEST_F(TempUserDataTest, AvatarAndGenderSurviveTheRoundTrip) {
    UserData u("123");
    u.gender = "f";
    // The sixth argument, 5, comes back under Cerdo.ColorAccesorio4 and the seventh, 6, under
    // Usuario.Marco. The record made from the keys is later compared as text, so the order of the
    // JSON fields counts too.
    u.avatar_info = engine::Json::ToJson(AvatarInfo("f", "1", "2", "3", "4", "5", "6"));
    auto d = TempUserData::FromUserData(u);
    EXPECT_EQ(d.GetDictData("Usuario.Genero", ""), "1");
    EXPECT_EQ(d.GetDictData("Cerdo.Genero", ""), "1");
    EXPECT_EQ(d.GetDictData("Cerdo.ColorAccesorio4", ""), "5");
    EXPECT_EQ(d.GetDictData("Usuario.Marco", ""), "6");
    UserData back = d.ToUserData();
    EXPECT_EQ(back.gender, "f");
    EXPECT_EQ(back.avatar_info, u.avatar_info);
    // A record without an avatar sets no avatar keys.
    EXPECT_FALSE(TempUserData::FromUserData(UserData()).userDict.ContainsKey("Cerdo.Genero"));
}

TEST_F(TempUserDataTest, UnknownTownGivesMinusOneAndIndexZeroBack) {
    UserData u;
    u.town = "Atlantis";
    auto d = TempUserData::FromUserData(u);
    EXPECT_TRUE(engine::Log::Contains("Municipality index found: -1"));
    // The -1 is held at 0 on the way back, so an unknown town ends up as the first of the list and
    // its name is lost in the round trip.
    UserData back = d.ToUserData();
    EXPECT_EQ(back.town, "Distrito Central");
    EXPECT_EQ(back.town_id, "10");
}

TEST_F(TempUserDataTest, LaterLessonWithTheSameIdWinsAndAllTopicsAreCounted) {
    UserData u;
    // Lessons a and b share the id 5, and b comes last, so b replaces a. The logged topic count
    // still adds 2 from a and 1 from b, while the lessons are counted after the replacement.
    Lesson a(5), b(5), c(6);
    a.topic_played = {std::make_shared<LessonTopic>(1), std::make_shared<LessonTopic>(2)};
    b.topic_played = {std::make_shared<LessonTopic>(3)};
    b.processed_at = "later";
    u.lessons_played = {a, c, b};
    auto d = TempUserData::FromUserData(u);
    EXPECT_EQ(d.lessonsDict.Count(), 2u);
    EXPECT_EQ(d.lessonsDict.At(5).processed_at, "later");
    EXPECT_TRUE(engine::Log::Contains("Added lessons 2 & 3 topics."));
    UserData back = d.ToUserData();
    ASSERT_EQ(back.lessons_played.size(), 2u);
    EXPECT_EQ(back.lessons_played[0].lesson_id, 5); // the replaced lesson keeps the first place
    EXPECT_TRUE(engine::Log::Contains("Lesson processed at: later"));
}

TEST_F(TempUserDataTest, MilestonesFinishWhenTheirLessonWasPlayed) {
    UserDataHooks::milestones = [] {
        return std::vector<Milestone>{{5, "Progreso.Modulo1"}, {6, "Progreso.Modulo2"}};
    };
    auto d = TempUserData::GetDefault();
    d.userDict.Set("Progreso.Modulo2", "Empezado");
    // This milestone names no last topic, so a lesson entry is enough, even one without topics.
    // Lesson 6 has no entry, and its Empezado is left alone.
    d.lessonsDict.Set(5, Lesson(5));
    d.BuildProgress();
    EXPECT_EQ(d.GetDictData("Progreso.Modulo1", ""), "Finalizado");
    EXPECT_EQ(d.GetDictData("Progreso.Modulo2", ""), "Empezado");
    // ToUserData builds the progress as well, so the removed key is back without a direct call to
    // BuildProgress.
    d.userDict.Remove("Progreso.Registro");
    d.ToUserData();
    EXPECT_EQ(d.GetDictData("Progreso.Registro", ""), "Finalizado");
}

// A lesson with a closing screen is finished once that screen's topic was reached, not before.
TEST_F(TempUserDataTest, AMilestoneWithALastTopicWaitsForThatTopic) {
    UserDataHooks::milestones = [] { return std::vector<Milestone>{{1, "Progreso.Ahorro", 10}}; };
    auto d = TempUserData::GetDefault();
    Lesson saving(1);
    saving.topic_played.push_back(std::make_shared<LessonTopic>(1));
    saving.topic_played.push_back(std::make_shared<LessonTopic>(9));
    d.lessonsDict.Set(1, saving);
    d.BuildProgress();
    EXPECT_EQ(d.GetDictData("Progreso.Ahorro", ""), "");
    // Find gives access to the stored lesson itself, so the topic is added in place and the lesson
    // need not be set again.
    d.lessonsDict.Find(1)->topic_played.push_back(std::make_shared<LessonTopic>(10));
    d.BuildProgress();
    EXPECT_EQ(d.GetDictData("Progreso.Ahorro", ""), "Finalizado");
}

// The whole course is finished once every lesson is, in whatever order they were played.
TEST_F(TempUserDataTest, TheCourseIsFinishedOnceEveryMilestoneIs) {
    UserDataHooks::milestones = [] {
        return std::vector<Milestone>{
            {1, "Progreso.Ahorro", 9}, {2, "Progreso.Presupuesto", 12}, {5, "Progreso.SaludFinanciera", 7}};
    };
    // One topic is enough: a milestone looks for its last topic, not for those before it.
    auto Finished = [](int id, int lastTopic) {
        Lesson l(id);
        l.topic_played.push_back(std::make_shared<LessonTopic>(lastTopic));
        return l;
    };
    auto d = TempUserData::GetDefault();
    d.lessonsDict.Set(5, Finished(5, 7));
    d.lessonsDict.Set(1, Finished(1, 9));
    d.lessonsDict.Set(2, Finished(2, 3)); // left half-way
    d.BuildProgress();
    EXPECT_EQ(d.GetDictData(TempUserData::kCourseFinishedKey, ""), "");
    d.lessonsDict.Set(2, Finished(2, 12));
    d.BuildProgress();
    EXPECT_EQ(d.GetDictData(TempUserData::kCourseFinishedKey, ""), "Finalizado");

    // Of an empty list it is trivially true that every milestone is finished, so this case must be
    // told apart for the key to stay unset.
    UserDataHooks::milestones = [] { return std::vector<Milestone>{}; };
    auto none = TempUserData::GetDefault();
    EXPECT_EQ(none.GetDictData(TempUserData::kCourseFinishedKey, ""), "") << "no lessons, no course";
}

TEST_F(TempUserDataTest, ConversionsNeverLogThePassword) {
    UserData u("123");
    u.password = "s3cr3t-pw";
    // Both directions are run because both write to the log, and the captured lines are then
    // searched together.
    auto d = TempUserData::FromUserData(u);
    d.ToUserData();
    for (auto& line : engine::Log::Captured())
        EXPECT_EQ(line.text.find("s3cr3t-pw"), std::string::npos) << line.text;
}

TEST_F(TempUserDataTest, NoMunicipalitiesGivesTheOffsetAndNoTown) {
    // With no list there is nothing to index: the 4 falls back to 0, so the id is the bare offset
    // and the name stays empty.
    UserDataHooks::municipalities = nullptr;
    auto d = TempUserData::GetDefault();
    d.userDict.Set("Usuario.Municipio", "4");
    UserData u = d.ToUserData();
    EXPECT_EQ(u.town_id, "10");
    EXPECT_EQ(u.town, "");
}

// The string table in the configured language, with the English fallback.
#include <gtest/gtest.h>

#include "tests/support/SettingsFixture.h"
#include "engine/settings/LibSettings.h"
#include "engine/settings/LocalizedString.h"
#include "resources/resource_ids.h"

namespace {

std::wstring Load(UINT id, WORD langId)
{
    std::wstring out = L"left over";
    LoadLocalizedString(out, id, langId);
    return out;
}

struct LanguageCase {
    const char* name;
    const wchar_t* lang;   // the settings field
    WORD langId;           // what it stands for
    WORD textsOf;          // the language whose texts come out
};

// Two texts of every language, to tell which one came out.
std::wstring UpdateNowIn(WORD language)
{
    switch (language) {
    case 1031: return L"Jetzt aktualisieren";
    case 1036: return L"Mettre \x00E0 jour";
    case 1049: return L"\x041E\x0431\x043D\x043E\x0432\x0438\x0442\x044C \x0441\x0435\x0439\x0447\x0430\x0441";
    default: return L"Update now";
    }
}
std::wstring WeeklyIn(WORD language)
{
    switch (language) {
    case 1031: return L"W\x00F6\x0063hentlich";
    case 1036: return L"Hebdomadairement";
    case 1049: return L"\x0415\x0436\x0435\x043D\x0435\x0434\x0435\x043B\x044C\x043D\x043E";
    default: return L"Weekly";
    }
}

class ConfiguredLanguage : public SettingsFixture, public ::testing::WithParamInterface<LanguageCase> {};

}  // namespace

TEST_P(ConfiguredLanguage, ChoosesTheTextsWithTheEnglishFallback)
{
    const LanguageCase& c = GetParam();
    g_settings.Set(&SettingsFields::lang, WString(c.lang));
    const WORD langId = ConfiguredLanguageId();
    EXPECT_EQ(c.langId, langId);
    EXPECT_EQ(UpdateNowIn(c.textsOf), Load(IDS_NEWVER_UPDATE_NOW, langId));
    EXPECT_EQ(WeeklyIn(c.textsOf), Load(IDS_CHECK_WEEKLY, langId));
    // The new-version dialog's own texts exist in English only.
    EXPECT_EQ(L"Software update", Load(IDS_NEWVER_CAPTION, langId));
    EXPECT_EQ(L"New version {new_version} of {product} is available.", Load(IDS_NEWVER_HEADLINE, langId));
    EXPECT_EQ(L"You are currently using version {old_version}. Would you like to update the software now?",
              Load(IDS_NEWVER_QUESTION, langId));
    // Ids outside the table, in blocks that the table shares.
    EXPECT_EQ(L"", Load(16007, langId));
    EXPECT_EQ(L"", Load(16056, langId));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ConfiguredLanguage,
    ::testing::Values(LanguageCase{"Empty", L"", 0, 1033}, LanguageCase{"Zero", L"0", 0, 1033},
                      LanguageCase{"NoNumber", L"abc", 0, 1033}, LanguageCase{"German", L"1031", 1031, 1031},
                      LanguageCase{"English", L"1033", 1033, 1033}, LanguageCase{"French", L"1036", 1036, 1036},
                      LanguageCase{"Russian", L"1049", 1049, 1049},
                      LanguageCase{"NoBlockForBritish", L"2057", 2057, 1033},
                      LanguageCase{"MinusOneIs65535", L"-1", 65535, 1033},
                      LanguageCase{"NumberThenLetters", L"1031abc", 1031, 1031},
                      LanguageCase{"Low16BitsOf66585", L"66585", 1049, 1049}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

TEST(LocalizedString, KeepsEveryCodePointOfTheTexts)
{
    // Typographic apostrophe in French 16034, 16037, 16040; plain one in 16030.
    const std::wstring wizard = Load(IDS_SETTINGS_ALWAYS_WIZARD, 1036);
    EXPECT_NE(std::wstring::npos, wizard.find(L"d\x2019installation")) << "typographic apostrophe";
    EXPECT_NE(std::wstring::npos, Load(IDS_MSG_INSTALLER_RUNNING, 1036).find(L"l\x2019\x0061pplication"));
    EXPECT_NE(std::wstring::npos, Load(IDS_MSG_UPDATE_READY, 1036).find(L"l\x2019\x0061pplication"));
    EXPECT_EQ(L"Voir s'il y a des mises \x00E0 jour", Load(IDS_SETTINGS_CHECK_FOR_UPDATES, 1036));
    // The Russian OK is written in Cyrillic letters, and 16049 holds a yo.
    EXPECT_EQ(std::wstring(L"\x041E\x041A"), Load(IDS_SETTINGS_OK, 1049));
    EXPECT_EQ(L"\x0418\x0434\x0451\x0442 \x0437\x0430\x0433\x0440\x0443\x0437\x043A\x0430 \x0444\x0430\x0439\x043B\x0430",
              Load(IDS_PROGRESS_TEXT, 1049));
    EXPECT_EQ(L"Beim n\x00E4\x0063hsten start", Load(IDS_NEWVER_NEXT_LAUNCH, 1031));
    EXPECT_EQ(L"Annuler", Load(IDS_SETTINGS_CANCEL, 1036));
    EXPECT_EQ(L"Annuler", Load(IDS_PROGRESS_CANCEL, 1036));
    // Leading and trailing blanks are part of the texts.
    EXPECT_EQ(L" is ready to install!", Load(IDS_SILENT_HEADLINE_END, 1033));
    EXPECT_EQ(L"A new version of ", Load(IDS_SILENT_HEADLINE_START, 1033));
    const std::wstring body = Load(IDS_SILENT_BODY, 1031);
    EXPECT_EQ(L' ', body.front());
    EXPECT_EQ(L"? ", body.substr(body.size() - 2));
    // The hidden check boxes' texts: ten hyphens in the Western languages,
    // thirteen in Russian; the question marks survive the resource compiler.
    EXPECT_EQ(L"----------Allow anonymous statistics ", Load(IDS_SETTINGS_SEND_STATS, 1031));
    EXPECT_EQ(L"----------?????????? ??? ???????? ?????? ??????. ??????", Load(IDS_SETTINGS_ERASE_SKIPPED, 1036));
    EXPECT_EQ(L"-------------\x0410\x0432\x0442\x043E", Load(IDS_SETTINGS_SEND_STATS, 1049).substr(0, 17));
}

TEST(LocalizedString, EmptiesTheOutputFirstAndReturnsIt)
{
    std::wstring out = L"left over";
    std::wstring& result = LoadLocalizedString(out, 16056, 1033);
    EXPECT_EQ(&out, &result);
    EXPECT_EQ(L"", out);
    EXPECT_EQ(L"Daily", LoadLocalizedString(out, IDS_CHECK_DAILY, 0));
}

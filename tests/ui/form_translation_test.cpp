// The translation pass of a form: the language's font for every control, captions and hints
// by the form's keys (or as designed when a key is missing), bold buttons grown by their Tag.
#include "ui/form_translation.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/text.h"
#include "shell/language.h"
#include "support/temp_dir.h"

namespace qlm::ui {
namespace {

// Runs against a small German.ini written into the test's own temporary folder, so the expected
// texts and sizes follow from the keys here and not from an installed language file.
class TranslationTest : public testing::Test {
 protected:
  test::TempDir dir;
  void SetUp() override {
    const std::string file = dir.File("German.ini");
    ASSERT_TRUE(WriteFileAtomic(
        file, EncodeText("[Translation]\r\nDefaultFont=DejaVu Sans\r\nDefaultFontSize=12\r\n"
                         "DefaultCharSet=RUSSIAN_CHARSET\r\n"
                         "FrmHome.btnaddrul.caption=URL hinzuf\xC3\xBCgen\r\n"
                         "FrmHome.btnaddrul.hint=Eine Adresse einf\xC3\xBCgen\r\n"
                         "FrmHome.lbltip.caption=Kopieren Sie die Adresse\r\n"
                         "FrmHome.chkupdate.caption=Nach Updates suchen\r\n",
                         TextEncoding::Utf8Bom)));
    // The path is set first and then reloaded, so that the reload reads the file just written.
    SetCurrentLanguageFile(file);
    ReloadLanguageFile();
  }
  void TearDown() override {
    // The current language outlives the fixture; without this reset a later test in the same
    // process could still read its texts from this test's folder.
    SetCurrentLanguageFile("");
    ReloadLanguageFile();
  }
};

TEST_F(TranslationTest, FontsCaptionsHintsAndTheTagOfBoldButtons) {
  gfx::Font formFont;
  formFont.color = 0x383838;
  FormTranslation t("FrmHome", formFont);
  EXPECT_EQ(formFont.name, "DejaVu Sans");
  EXPECT_EQ(formFont.sizePt, 12);
  EXPECT_EQ(formFont.charset, *CharsetFromName("RUSSIAN_CHARSET"));
  EXPECT_EQ(formFont.color, 0x383838u);  // style and colour stay

  skin::TZelkButton bold, plain;
  bold.Name = "btnaddrul";
  bold.SetCaption("Add URL");
  bold.Hint = "Paste a watch address";
  bold.Tag = 2;
  for (gfx::Font& f : bold.Fonts) f.bold = true;
  bold.FontOf(skin::FaceState::Hot).color = 0x0078D7;
  plain.Name = "btnother";
  plain.SetCaption("Other");
  plain.Tag = 3;
  t.Button(bold);
  t.Button(plain);
  EXPECT_EQ(bold.Caption(), "URL hinzuf\xC3\xBCgen");
  EXPECT_EQ(bold.Hint, "Eine Adresse einf\xC3\xBCgen");
  for (const gfx::Font& f : bold.Fonts) {
    EXPECT_EQ(f.sizePt, 14);  // 12 + Tag
    EXPECT_EQ(f.name, "DejaVu Sans");
  }
  EXPECT_EQ(bold.FontOf(skin::FaceState::Hot).color, 0x0078D7u);
  EXPECT_EQ(plain.Caption(), "Other");                          // no key: as designed
  EXPECT_EQ(plain.FontOf(skin::FaceState::Normal).sizePt, 12);  // not bold: no growth

  skin::TZelkLabel label;
  label.Name = "lbltip";
  label.SetCaption("Copy the address");
  t.Label(label);
  EXPECT_EQ(label.Caption(), "Kopieren Sie die Adresse");
  EXPECT_EQ(label.Fonts[skin::TZelkLabel::kHover].sizePt, 12);
  skin::TZelkCheckBox box;
  box.Name = "chkupdate";
  box.SetCaption("Check for new version");
  t.CheckBox(box);
  EXPECT_EQ(box.Caption(), "Nach Updates suchen");
  EXPECT_EQ(box.Font.name, "DejaVu Sans");
}

}  // namespace
}  // namespace qlm::ui

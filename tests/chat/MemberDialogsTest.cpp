// The four dialogs of the member and server operations, as real widgets offscreen: their texts,
// the keys a user works them with, that they fit their contents, and the checks they make
// before OK closes them.
#include "support/QtPrinters.h"
#include "support/TestNames.h"
#include "support/WaitFor.h"

#include "chat/BanDlg.h"
#include "chat/InviteDlg.h"
#include "chat/KickDlg.h"
#include "chat/NicknameDlg.h"
#include "chat/Prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// The scripted prompter records every message and answers IDOK, so a dialog that refuses its input
// leaves a text here instead of blocking.
class MemberDialogs : public ::testing::Test {
protected:
    CPrompter prompter;
    std::vector<QString> messages;

    MemberDialogs() {
        prompter.SetScript([this](CPrompt& prompt) {
            messages.push_back(prompt.text);
            return int(IDOK);
        });
    }

    // Shows a dialog as the user meets it: a window of its own, active, laid out.
    static void Open(QDialog& dialog) {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // Waiting for exposure lets focus and key events reach the dialog; a window that never
        // appears fails the test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
};

// Every text the dialog shows, in widget order: title, group titles, labels, radio buttons.
QStringList Texts(const QDialog& dialog) {
    // Edits and push buttons add nothing, so the rows list no OK or Cancel text, and the window
    // title always comes first.
    QStringList texts{dialog.windowTitle()};
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            texts << group->title();
        else if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        else if (const auto* radio = qobject_cast<const QRadioButton*>(widget))
            texts << radio->text();
    }
    return texts;
}

struct DialogRow {
    const char* name;
    // make builds a fresh dialog on each use; the Nickname and Ban dialogs take the prompter,
    // while Kick and Invite ignore it.
    std::function<std::unique_ptr<QDialog>(CPrompter&)> make;
    QStringList texts;
    // The edit that has the focus when the dialog opens.
    const char* focusEdit;
};

void PrintTo(const DialogRow& row, std::ostream* os) {
    *os << row.name;
}

// Each row's texts start with the window title, and focusEdit is the object name of the edit that
// must hold the focus on opening.
const DialogRow kDialogs[] = {
    {"Kick",
     [](CPrompter&) { return std::make_unique<CKickDlg>(); },
     {"Parlevox - Kick", "Reason:"},
     "edit1005"},
    {"Invite",
     [](CPrompter&) { return std::make_unique<CInviteDlg>(); },
     {"Invite user", "Nickname"},
     "edit1085"},
    {"Nickname",
     [](CPrompter& p) { return std::make_unique<CNicknameDlg>(p); },
     {"Change Nickname", "New Nickname"},
     "edit1036"},
    {"Ban",
     [](CPrompter& p) { return std::make_unique<CBanDlg>(p); },
     {"Parlevox - Ban & Un-Ban", "What !!", "&Un-Ban", "&Ban", "Property", "&IP Address",
      "&Nickname", "&User Name", "Operation", "E&qual to", "&Contains", "&Starts With",
      "&Ends With", "Value:", "For How Many Minutes ?", "Reason ?"},
     "edit1009"},
};

class EachDialog : public MemberDialogs, public ::testing::WithParamInterface<DialogRow> {};

// Only visible labels, buttons and group boxes are measured, each against its own minimum size
// hint, so a clipped text fails with the widget's object name. The dialog as a whole must be at
// least its minimum width.
TEST_P(EachDialog, ShowsItsTextsAndFitsThemAtTheDefaultFont) {
    const auto dialog = GetParam().make(prompter);
    Open(*dialog);
    EXPECT_EQ(Texts(*dialog), GetParam().texts);
    for (const QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (!widget->isVisible() ||
            !(qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
              qobject_cast<const QGroupBox*>(widget)))
            continue;
        const std::string name = widget->objectName().toStdString();
        EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << name;
        EXPECT_GE(widget->height(), widget->minimumSizeHint().height()) << name;
    }
    EXPECT_GE(dialog->width(), dialog->minimumSizeHint().width());
}

// A fresh dialog is made for each of Return, keypad Enter and Escape. "guest" goes into the
// focused edit, then the key must close the dialog: rejected on Escape, accepted otherwise.
// "guest" passes every dialog's checks, so no message may appear.
TEST_P(EachDialog, OpensWithTheFocusInItsEditAndEnterAcceptsEscapeCancels) {
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        const auto dialog = GetParam().make(prompter);
        Open(*dialog);
        ASSERT_NE(dialog->focusWidget(), nullptr);
        EXPECT_EQ(dialog->focusWidget()->objectName(), GetParam().focusEdit);
        QTest::keyClicks(dialog->focusWidget(), "guest");
        QTest::keyClick(dialog->focusWidget(), Qt::Key(key));
        EXPECT_FALSE(dialog->isVisible()) << key;
        EXPECT_EQ(dialog->result(), key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
    }
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EachDialog, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

// The getters return the edit's current text without OK being pressed.
TEST_F(MemberDialogs, KickInviteAndNicknameGiveWhatWasTyped) {
    CKickDlg kick;
    QTest::keyClicks(kick.ReasonEdit(), "flooding the room");
    EXPECT_EQ(kick.Reason(), "flooding the room");
    CInviteDlg invite;
    EXPECT_EQ(invite.Nickname(), "") << "empty when it opens";
    QTest::keyClicks(invite.NicknameEdit(), "carol");
    EXPECT_EQ(invite.Nickname(), "carol");
    CNicknameDlg nickname(prompter);
    QTest::keyClicks(nickname.NicknameEdit(), "alicia");
    EXPECT_EQ(nickname.Nickname(), "alicia");
}

// Any white space in the new nickname, typed or pasted, is refused: one message, then an
// empty field with the focus.
struct WhiteSpaceRow {
    const char* name;
    QString text;
    // Whether the inserted text must be refused.
    bool refused;
};

void PrintTo(const WhiteSpaceRow& row, std::ostream* os) {
    *os << row.name;
}

class NicknameWhiteSpace : public MemberDialogs,
                           public ::testing::WithParamInterface<WhiteSpaceRow> {};

// "ali" is typed first so that a refusal is seen to empty the whole field, not just the inserted
// part. A refused text leaves one message and keeps the focus in the edit; an accepted one is
// appended to "ali".
TEST_P(NicknameWhiteSpace, IsRefusedWithTheMessageAndAnEmptyField) {
    CNicknameDlg dialog(prompter);
    Open(dialog);
    QLineEdit* edit = dialog.NicknameEdit();
    QTest::keyClicks(edit, "ali");
    // A paste replaces the selection with the clipboard's text as one change.
    edit->insert(GetParam().text);
    if (GetParam().refused) {
        EXPECT_EQ(messages, std::vector<QString>{"Spaces are not allowed in IRC nicknames ! "});
        EXPECT_EQ(edit->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), edit);
    } else {
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(edit->text(), "ali" + GetParam().text);
    }
}

// "ce\nQUIT" is refused for its line feed even though letters surround it. Brackets, underscore
// and bar are allowed.
INSTANTIATE_TEST_SUITE_P(Texts, NicknameWhiteSpace,
                         ::testing::Values(WhiteSpaceRow{"Blank", " ", true},
                                           WhiteSpaceRow{"Tab", "\t", true},
                                           WhiteSpaceRow{"LineFeed", "ce\nQUIT", true},
                                           WhiteSpaceRow{"VerticalTab", "\v", true},
                                           WhiteSpaceRow{"FormFeed", "\f", true},
                                           WhiteSpaceRow{"CarriageReturn", "\r", true},
                                           WhiteSpaceRow{"Letters", "ce", false},
                                           WhiteSpaceRow{"Signs", "[ce]_|", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The blank raises one message and empties the field at once, and later keys type into the emptied
// field normally.
TEST_F(MemberDialogs, TypingABlankAfterSomeLettersLeavesTheNicknameEmpty) {
    CNicknameDlg dialog(prompter);
    Open(dialog);
    QTest::keyClicks(dialog.NicknameEdit(), "ab ");
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(dialog.Nickname(), "");
    QTest::keyClicks(dialog.NicknameEdit(), "cd");
    EXPECT_EQ(dialog.Nickname(), "cd") << "typing goes on in the emptied field";
}

// BanButton(1) is Ban and BanButton(0) is Un-Ban; PropertyButton(0) is IP Address and
// OperationButton(0) is Equal to. The minutes start at "1", and the value and reason start empty.
TEST_F(MemberDialogs, BanOpensWithBanIpAddressEqualToAndOneMinute) {
    CBanDlg dialog(prompter);
    EXPECT_TRUE(dialog.BanButton(1)->isChecked());
    EXPECT_TRUE(dialog.PropertyButton(0)->isChecked());
    EXPECT_TRUE(dialog.OperationButton(0)->isChecked());
    EXPECT_EQ(dialog.MinutesEdit()->text(), "1");
    EXPECT_EQ(dialog.ValueEdit()->text(), "");
    EXPECT_EQ(dialog.ReasonEdit()->text(), "");
    // The radio buttons carry the ids of the choices they stand for.
    EXPECT_EQ(dialog.BanButton(0)->objectName(), "radio1017");
    EXPECT_EQ(dialog.PropertyButton(2)->objectName(), "radio1008");
    EXPECT_EQ(dialog.OperationButton(1)->objectName(), "radio1010");
    EXPECT_EQ(dialog.MinutesEdit()->objectName(), "edit1014");
}

TEST_F(MemberDialogs, BanChoicesAreReachedByTheirMnemonics) {
    CBanDlg dialog(prompter);
    Open(dialog);
    struct Key {
        char letter;
        QRadioButton* button;
    };
    // The index map follows from these keys: PropertyButton(1) is Nickname, OperationButton 0 to 3
    // are Equal to, Contains, Starts With and Ends With, and PropertyButton(0) is IP Address. Each
    // key must both check its button and give it the focus.
    const Key keys[] = {{'N', dialog.PropertyButton(1)},  {'S', dialog.OperationButton(2)},
                        {'E', dialog.OperationButton(3)}, {'C', dialog.OperationButton(1)},
                        {'Q', dialog.OperationButton(0)}, {'I', dialog.PropertyButton(0)}};
    for (const Key& key : keys) {
        QTest::keyClick(&dialog, key.letter, Qt::AltModifier);
        // A mnemonic clicks its button the way a mouse does, after a short press.
        EXPECT_TRUE(testsupport::WaitFor([&] { return key.button->isChecked(); }, 2000))
            << key.letter;
        EXPECT_TRUE(key.button->hasFocus()) << key.letter;
    }
    // "&Un-Ban" and "&User Name" share their letter: the key takes the focus to each in turn
    // and the space bar chooses.
    const auto focusBy = [&](char letter, QWidget* target) {
        for (int i = 0; i < 3 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(&dialog, letter, Qt::AltModifier);
        return QApplication::focusWidget() == target;
    };
    ASSERT_TRUE(focusBy('U', dialog.BanButton(0)));
    QTest::keyClick(dialog.BanButton(0), Qt::Key_Space);
    EXPECT_TRUE(dialog.BanButton(0)->isChecked());
    ASSERT_TRUE(focusBy('U', dialog.PropertyButton(2)));
    QTest::keyClick(dialog.PropertyButton(2), Qt::Key_Space);
    EXPECT_TRUE(dialog.PropertyButton(2)->isChecked());
    EXPECT_TRUE(dialog.BanButton(0)->isChecked()) << "the other group keeps its choice";
    // Alt+B, whose letter is not shared, checks Ban again and so undoes the earlier Un-Ban.
    QTest::keyClick(&dialog, 'B', Qt::AltModifier);
    EXPECT_TRUE(testsupport::WaitFor([&] { return dialog.BanButton(1)->isChecked(); }, 2000));
}

// Here ban 0 is Un-Ban, property 2 is User Name and operation 3 is Ends With. The minutes " 30 "
// are read with the blanks ignored, and accepting copies every field into the public members.
TEST_F(MemberDialogs, BanOkTakesEveryField) {
    CBanDlg dialog(prompter);
    Open(dialog);
    dialog.BanButton(0)->setChecked(true);
    dialog.PropertyButton(2)->setChecked(true);
    dialog.OperationButton(3)->setChecked(true);
    QTest::keyClicks(dialog.ValueEdit(), "guest");
    dialog.MinutesEdit()->setText(QStringLiteral(" 30 "));
    dialog.ReasonEdit()->setText(QStringLiteral("flood"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ban, 0);
    EXPECT_EQ(dialog.property, 2);
    EXPECT_EQ(dialog.operation, 3);
    EXPECT_EQ(dialog.value, "guest");
    EXPECT_EQ(dialog.minutes, 30);
    EXPECT_EQ(dialog.reason, "flood");
    EXPECT_TRUE(messages.empty());
}

// The minutes must be a whole number from 1 to 2147483647; otherwise the dialog stays open
// with the message and the focus on the minutes.
struct MinutesRow {
    QString text;
    // The value minutes must hold after OK.
    int minutes; // 0: refused
    const char* message;
};

void PrintTo(const MinutesRow& row, std::ostream* os) {
    *os << '"' << row.text.toStdString() << '"';
}

class BanMinutes : public MemberDialogs, public ::testing::WithParamInterface<MinutesRow> {};

// Return in the reason edit stands in for pressing OK. A refused text keeps the dialog visible
// with exactly one message, moves the focus to the minutes edit and leaves minutes at its default
// of 1.
TEST_P(BanMinutes, AreCheckedOnOk) {
    CBanDlg dialog(prompter);
    Open(dialog);
    dialog.MinutesEdit()->setText(GetParam().text);
    dialog.ReasonEdit()->setFocus();
    QTest::keyClick(dialog.ReasonEdit(), Qt::Key_Return);
    if (GetParam().minutes > 0) {
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.minutes, GetParam().minutes);
        EXPECT_TRUE(messages.empty());
        return;
    }
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    EXPECT_EQ(messages, std::vector<QString>{QString::fromLatin1(GetParam().message)});
    EXPECT_EQ(QApplication::focusWidget(), dialog.MinutesEdit());
    EXPECT_EQ(dialog.minutes, 1) << "the field keeps its last good value";
}

constexpr const char* kNotInteger = "Please enter an integer.";
constexpr const char* kOutOfRange = "Please enter an integer between 1 and 2147483647.";

// 2147483647, the largest int, is accepted. One more, or any longer digit string, counts as out of
// range rather than as not an integer, and so do 0 and -5. Empty text, a word, a decimal and a
// lone minus sign are not integers. Blanks around a number are ignored.
INSTANTIATE_TEST_SUITE_P(
    Texts, BanMinutes,
    ::testing::Values(MinutesRow{"1", 1, ""}, MinutesRow{"30", 30, ""}, MinutesRow{" 45 ", 45, ""},
                      MinutesRow{"2147483647", 2147483647, ""}, MinutesRow{"0", 0, kOutOfRange},
                      MinutesRow{"-5", 0, kOutOfRange}, MinutesRow{"2147483648", 0, kOutOfRange},
                      MinutesRow{"99999999999999999999999", 0, kOutOfRange},
                      MinutesRow{"", 0, kNotInteger}, MinutesRow{"ten", 0, kNotInteger},
                      MinutesRow{"3.5", 0, kNotInteger}, MinutesRow{"-", 0, kNotInteger}),
    [](const auto& info) {
        // The index prefix keeps the test names distinct and non-empty, since one row's text is
        // empty.
        return std::to_string(info.index) + "_" + TextName(info.param.text.toStdString());
    });

} // namespace

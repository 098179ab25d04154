/*
 * Tests the prompter two ways. Without a script it opens a real QMessageBox, which is answered
 * here from a zero-delay timer that runs inside the box's own loop. With a script, the script
 * answers each prompt by its kind, and every prompt is recorded in Shown() with its kind, caption,
 * text and style. The about dialog's version label, its icon and what closing it returns are
 * checked as well.
 */
#include "chat/Prompter.h"

#include "app/AboutDlg.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Presses one button of the message box that is about to open, after reading it.
void AnswerNextBox(QMessageBox::StandardButton button, QString* text, Qt::TextFormat* format) {
    // A zero delay fires once the box's modal loop is running. An ASSERT here ends only this
    // lambda.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        *text = box->text();
        *format = box->textFormat();
        box->button(button)->click();
    });
}

} // namespace

TEST(Prompter, RealMessageBoxShowsOutsideTextAsPlainText) {
    CPrompter prompter;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    AnswerNextBox(QMessageBox::No, &text, &format);
    EXPECT_EQ(prompter.MessageBox("<b>Bob</b> & <i>co</i>", MB_YESNO), IDNO);
    EXPECT_EQ(text, "<b>Bob</b> & <i>co</i>");
    // Text from outside is shown as plain text, so the tags appear literally.
    EXPECT_EQ(format, Qt::PlainText);

    AnswerNextBox(QMessageBox::Cancel, &text, &format);
    EXPECT_EQ(prompter.MessageBox("Leave?", MB_OKCANCEL), IDCANCEL);
    // Without a script, nothing is recorded in Shown().
    EXPECT_TRUE(prompter.Shown().empty());
}

TEST(Prompter, ScriptAnswersAndEveryPromptIsRecorded) {
    CPrompter prompter;
    prompter.SetScript([](CPrompt& prompt) {
        switch (prompt.kind) {
        case CPrompt::Kind::Message:
            // Yes for yes/no boxes, OK for all the rest.
            return prompt.style & MB_YESNO ? int(IDYES) : int(IDOK);
        case CPrompt::Kind::SaveFile:
            prompt.answerText = "/tmp/out.rtf";
            return 0;
        case CPrompt::Kind::Dialog:
            // Accepting the dialog and returning kUseDialogResult makes DoModal return the
            // dialog's own Accepted.
            prompt.dialog->accept();
            return CPrompter::kUseDialogResult;
        default:
            return 0;
        }
    });
    EXPECT_EQ(prompter.MessageBox("Are you sure?", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(prompter.GetSaveFileName("Save As", "*.rtf", "*.rtf"), "/tmp/out.rtf");
    CAboutDlg about;
    EXPECT_EQ(prompter.DoModal(about), QDialog::Accepted);

    ASSERT_EQ(prompter.Shown().size(), 3u);
    EXPECT_EQ(prompter.Shown()[0].caption, "Parlevox 3.0");
    EXPECT_EQ(prompter.Shown()[0].text, "Are you sure?");
    EXPECT_EQ(prompter.Shown()[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(prompter.Shown()[1].kind, CPrompt::Kind::SaveFile);
    EXPECT_EQ(prompter.Shown()[2].caption, "About Parlevox");
}

TEST(AboutBox, ShowsTheVersionAndClosingActsAsOk) {
    CAboutDlg about;
    const QList<QLabel*> labels = about.findChildren<QLabel*>();
    const bool hasVersion = std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text() == "Parlevox Version 3.01";
    });
    EXPECT_TRUE(hasVersion);
    EXPECT_FALSE(about.findChild<QLabel*>("icon")->pixmap().isNull());
    QTimer::singleShot(0, &about, [&about] { about.close(); });
    // Closing the box returns Accepted rather than Rejected.
    EXPECT_EQ(about.exec(), QDialog::Accepted);
}

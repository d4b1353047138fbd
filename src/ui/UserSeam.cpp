// SPDX-License-Identifier: MIT
#include "ui/UserSeam.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include <cstdio>

TQtUserSeam::~TQtUserSeam()
{
    // Qt keeps override cursors on a stack, and SetCursor pushes at most one entry and later only
    // replaces it, so a single restore here removes everything this seam put on the stack.
    if (fCursorOverridden)
        QApplication::restoreOverrideCursor();
}

void TQtUserSeam::ShowMessage(QWidget *parent, TMessageKind kind, const QString &text)
{
    QMessageBox box(parent);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    // Only the icon differs between the kinds; the title, text and single OK button are the same
    // for each.
    switch (kind) {
    case TMessageKind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case TMessageKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.exec();
}

bool TQtUserSeam::AskYesNo(QWidget *parent, const QString &text, const QPoint &topLeft)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // The box is placed before exec, so it opens with its top-left corner at topLeft rather than
    // wherever the style would centre it.
    box.move(topLeft);
    return box.exec() == QMessageBox::Yes;
}

void ConfigureFileDialog(QFileDialog &dialog, const TFileDialogConfig &config, bool save)
{
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(config.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The filter list shows the description alone, "Tandor config files [*.tconf]"; the
    // pattern in parentheses only selects the files.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilter(config.filter);
    dialog.setDefaultSuffix(config.defaultSuffix);
    dialog.setDirectory(config.initialDir);
    if (!config.lastFile.isEmpty())
        dialog.selectFile(config.lastFile);
    // The option is inverted, so a config with confirmOverwrite left false saves over an existing
    // file without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !config.confirmOverwrite);
    dialog.setSizeGripEnabled(config.resizable);
}

static QString RunFileDialog(QWidget *parent, TFileDialogConfig &config, bool save)
{
    QFileDialog dialog(parent);
    ConfigureFileDialog(dialog, config, save);
    // A cancel, or an accept with no file, returns an empty string and leaves config.lastFile as
    // it was, so the next dialog still preselects the earlier choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    config.lastFile = dialog.selectedFiles().constFirst();
    return config.lastFile;
}

QString TQtUserSeam::GetOpenFileName(QWidget *parent, TFileDialogConfig &config)
{
    return RunFileDialog(parent, config, false);
}

QString TQtUserSeam::GetSaveFileName(QWidget *parent, TFileDialogConfig &config)
{
    return RunFileDialog(parent, config, true);
}

void TQtUserSeam::Beep()
{
    QApplication::beep();
}

// One override cursor for the whole application, switched between arrow and wait.
void TQtUserSeam::SetCursor(TCursorKind cursor)
{
    const Qt::CursorShape shape = cursor == TCursorKind::Wait ? Qt::WaitCursor : Qt::ArrowCursor;
    // Once an override is set, later calls replace its shape instead of pushing another, so Wait,
    // Wait, Arrow still needs only the one restore in the destructor.
    if (fCursorOverridden)
        QApplication::changeOverrideCursor(QCursor(shape));
    else
        QApplication::setOverrideCursor(QCursor(shape));
    fCursorOverridden = true;
}

void TUnattendedSeam::ShowMessage(QWidget *, TMessageKind, const QString &text)
{
    // One line per message: a text of several lines keeps them apart with blanks.
    QString line = text;
    // Each CR and each LF becomes its own space, so "a\r\nb" is printed as "a  b".
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "tandor-config: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool TUnattendedSeam::AskYesNo(QWidget *parent, const QString &text, const QPoint &)
{
    // The question is still written to standard error, with the reason for the automatic No, and
    // the caller sees the same result as a No click.
    ShowMessage(parent, TMessageKind::Plain, text + QStringLiteral(" (No: the program is ending)"));
    return false;
}

QString TUnattendedSeam::GetOpenFileName(QWidget *, TFileDialogConfig &)
{
    return QString();
}

QString TUnattendedSeam::GetSaveFileName(QWidget *, TFileDialogConfig &)
{
    return QString();
}

void TUnattendedSeam::DismissModalBoxes()
{
    // The innermost box first; a box whose loop has returned is no longer modal.
    for (int guard = 0; guard < 32; ++guard) {
        // The guard caps the loop at 32 passes even if a box refuses to go away.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        // If reject or close left this box as the active modal widget, hiding it ends its
        // modality, so the next pass reaches the box beneath.
        if (QApplication::activeModalWidget() == modal)
            modal->hide();
    }
}

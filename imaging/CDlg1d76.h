#pragma once

#include <QDialog>
#include <QString>

class PicturePreviewBox;
class QComboBox;
class QLineEdit;

// Raster image printing (dialog 205): the whole picture printed at once with GS v 0, at
// least as wide as the chosen print width. Keeps the platform's own colours.
class CDlg1d76 : public QDialog {
    Q_OBJECT
  public:
    explicit CDlg1d76(QWidget *parent = nullptr);

  private:
    void choosePicture();
    void print();

    QString picturePath_;
    PicturePreviewBox *preview_;
    QLineEdit *status_;
    QComboBox *printWidths_;
};

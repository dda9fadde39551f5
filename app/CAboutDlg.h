#pragma once

#include <QDialog>

// Dialog 100: the program's icon, its name and version, and an OK button (id 1).
class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget *parent = nullptr);
};

#pragma once

#include <QWidget>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class YearInfo;

// The editor of "YearStart.json": the month and day the financial year starts on and
// the two profit-and-loss accounts. Each choice is written at once and made current
// in the running program.
class ccYearStart : public QWidget
{
    Q_OBJECT

public:
    explicit ccYearStart(QWidget* parent = nullptr);
    ~ccYearStart() override;

    std::unique_ptr<YearInfo> yi;

    QLabel* Label1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* puAPL = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* puPLY = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* puSM = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* puSD = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblCurr = nullptr;

    // Reads the file again and fills the page; writes nothing.
    void Update();

    void puAPL_Change();
    void puPLY_Change();
    void puSM_Change();
    void puSD_Change();

private:
    void UpdateDate();
    // Month and day in one step, the day clamped to the month; then saved and made current.
    void ApplyMonthDay(int month, int day);
    // Writes yi and makes it the program's; false (page read back) when nothing was written.
    bool Save();
    void ShowMonthDay();
    bool Editable() const;
};

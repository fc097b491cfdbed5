#pragma once

#include <QWidget>

class ccBanks : public QWidget
{
    Q_OBJECT

public:
    explicit ccBanks(QWidget* parent = nullptr);
    void Update();
};

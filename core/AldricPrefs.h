// Widget-free: needs no window and no database.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The user's preferences: values addressed by a header and an item, held in memory
// as one JSON document (member order kept) and written only by SaveData.
// The file is "<AppName>.prefs" in the per-user application folder; its root holds
// one member named AppName whose members are the headers.
class AldricPrefs
{
public:
    AldricPrefs();   // reads the preferences file

    QString StringValue(const QString& header, const QString& item, const QString& defaultValue) const;
    void SetStringValue(const QString& header, const QString& item, const QString& value);
    qint64 IntegerValue(const QString& header, const QString& item, qint64 defaultValue) const;
    void SetIntegerValue(const QString& header, const QString& item, qint64 value);
    double DoubleValue(const QString& header, const QString& item, double defaultValue) const;
    void SetDoubleValue(const QString& header, const QString& item, double value);
    bool BooleanValue(const QString& header, const QString& item, bool defaultValue) const;
    void SetBooleanValue(const QString& header, const QString& item, bool value);
    void RemoveItem(const QString& header, const QString& item);
    void RemoveHeader(const QString& header);

    void SaveData();
    void GetData();

    QString FilePath() const { return intFile; }

    // The application's display name less a last "."-part "exe", "app" or "debug".
    static QString AppNameFrom(const QString& displayName);

private:
    const nlohmann::ordered_json* Item(const QString& header, const QString& item) const;
    nlohmann::ordered_json& Slot(const QString& header, const QString& item);
    void EnsureAppObject();

    QString AppName;
    nlohmann::ordered_json intStruct;
    QString intFile;
};

#include "posting/DayBookInOut.h"

#include "core/FixedText.h"
#include "core/KVUtils.h"
#include "core/kvExtendsDate.h"
#include "core/ShownText.h"
#include "posting/DayBookFolder.h"
#include "posting/JSONFields.h"
#include "posting/VATSplit.h"

#include <QFileInfo>

void DayBookInOut::Event_Process(const nlohmann::ordered_json* body)
{
    mDamage = DayBookFolder::ReadBody(InFile(), FileText(), body, VATBasis, Posting);
    if (!mDamage.isEmpty())
        JSONIn::ReportOnce(InFile(), mDamage.first().message);
    mLoaded = true;
}

bool DayBookInOut::SaveFile()
{
    if (outFile.isEmpty())
        return false;
    if (!InFile().isEmpty() && !mLoaded && QFileInfo(InFile()) == QFileInfo(outFile)) {
        KVUtils::MsgBox(QStringLiteral("The daybook definition was not saved: its file could not be read.\n\nFile: ")
                        + ShownText::Visible(QFileInfo(outFile).absoluteFilePath()));
        return false;
    }
    // A damaged value is never written back as what the editor made of it.
    if (!mDamage.isEmpty()) {
        KVUtils::MsgBox(NotSavedMessage(Damage()));
        return false;
    }
    const QDate today = kvExtendsDate::Today();
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["FileInfo"] = JSONFields::FileInfo(FileName, FileType, FileAuthor, today, JSONIn::CopyrightNotice(today.year()));

    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["VATBasis"] = VATBasis.toStdString();
    nlohmann::ordered_json postTo = nlohmann::ordered_json::array();
    for (const struct_postto& entry : Posting) {
        nlohmann::ordered_json share = nlohmann::ordered_json::object();
        share["AccountID"] = entry.acctid.toStdString();
        // Held as a fraction, written in percent to the places it was written with (up to six),
        // so that a read and a save give back the very same file.
        share["Percentage"] =
            JSONFields::NumberNode(static_cast<double>(VATSplit::FractionToShareUnits(entry.percentage)) / 1000000.0);
        postTo.push_back(share);
    }
    body["PostTo"] = postTo;
    root["Body"] = body;
    return JSONFields::WriteFile(outFile, root);
}

void DayBookInOut::RemovePosting(qint64 index)
{
    if (index < 0 || index >= Posting.size())
        return;
    Posting.removeAt(index);
    // The row's damage goes with it; the rows after it move up.
    mDamage.removeIf([index](const DayBookFolder::Damage& d) { return d.row == index; });
    for (DayBookFolder::Damage& d : mDamage) {
        if (d.row > index)
            --d.row;
    }
}

void DayBookInOut::SetShare(qint64 index, double percentage)
{
    if (index < 0 || index >= Posting.size())
        return;
    Posting[index].percentage = percentage;
    Repaired(index, QStringLiteral("Percentage"));
}

void DayBookInOut::SetAccount(qint64 index, const QString& accountID)
{
    if (index < 0 || index >= Posting.size())
        return;
    Posting[index].acctid = accountID;
    Repaired(index, QStringLiteral("AccountID"));
}

void DayBookInOut::SetVATBasis(const QString& basis)
{
    VATBasis = basis;
    Repaired(-1, QStringLiteral("VATBasis"));
}

void DayBookInOut::Repaired(qsizetype row, const QString& key)
{
    // A share that was no object at all becomes the user's once either of its values is set.
    mDamage.removeIf([&](const DayBookFolder::Damage& d) {
        return d.row == row && (d.key == key || (row >= 0 && d.key == QLatin1String("PostTo")));
    });
}

QString DayBookInOut::Damage() const
{
    return mDamage.isEmpty() ? QString() : mDamage.first().message;
}

void DayBookInOut::AddPosting(const QString& accountID, double percentage)
{
    struct_postto entry;
    entry.acctid = FixedText(accountID.toUpper(), DayBookFolder::AccountIDBytes);
    entry.percentage = percentage;
    Posting.append(entry);
}

bool DayBookInOut::Balanced()
{
    // Added as decimals, exactly: 12.345 and 87.655 make 100, 100.004 does not.
    QVector<qint64> shares;
    for (const struct_postto& entry : Posting)
        shares.append(VATSplit::PercentToShareUnits(entry.percentage));
    return VATSplit::SharesComplete(shares, VATSplit::WholeShareUnits);
}

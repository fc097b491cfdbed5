#pragma once

// Start-up's control-file loaders: each reads its file in the JSON folder into Common's state.
// AppSetup calls them in this order; the maintenance editors call them again after a save.
namespace Common {

// "VATRates.json" into VATRates and VATAccount; a damaged rate is left out.
void loadVATRates();
// The names of the sales and expenses daybook definitions into SDBJson and EDBJson.
void loadSDBJSON();
void loadEDBJSON();
// "YearStart.json" into YearStart and the two profit-and-loss accounts.
void SetYearStart();
// Adds the accounts of "DefaultAccounts.json" that the open books lack.
void loadDefaultAccounts();
// Applies the deletions and additions of "AccountChanges.json" to the open books.
void doChangedAccounts();

} // namespace Common

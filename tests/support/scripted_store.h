// A store that takes money as the test tells it to, and remembers what it was asked to sell.
//
//     auto store = test::ScriptedStore::Install();
//     store->Complete();                 // every purchase from now on completes
//     store->Fail("card_declined", "Your card was declined.");
//     store->Hang();  ...  store->Release(Store::Outcome::Cancelled);
//     store->HangAfterCharging();        // the money is taken, and the game is killed before it hears so
//
// Install puts it in place of the current store; Uninstall puts the old one back. Like a platform's store, it keeps
// what was paid for and not yet finished; given a ledger file, that outlives the game's process, so the next launch
// that installs it on the same file is delivered the purchase again.
#pragma once

#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/store.h"

namespace qv::test {

class ScriptedStore : public Store {
public:
    static std::shared_ptr<ScriptedStore> Install(std::string ledger = {}) {
        auto store = std::make_shared<ScriptedStore>();
        store->_previous = Store::Current();
        store->_ledger = std::move(ledger);
        store->ReadLedger();
        Store::Current() = store;
        if (!store->_unfinished.empty()) UnfinishedArrived().Raise();
        return store;
    }
    void Uninstall() {
        if (Store::Current().get() == this && _previous) Store::Current() = _previous;
    }

    void Complete() {
        _answer = {.outcome = Outcome::Completed};
        _hang = _chargeWhileHanging = false;
    }
    void Defer() {
        _answer = {.outcome = Outcome::Deferred, .errorCode = "purchase_pending"};
        _hang = false;
    }
    void Cancel() {
        _answer = {.outcome = Outcome::Cancelled, .errorCode = "user_cancelled", .message = "Purchase cancelled."};
        _hang = false;
    }
    void Fail(std::string code = "payment_declined", std::string message = "The payment was declined.") {
        _answer = {.outcome = Outcome::Failed, .errorCode = std::move(code), .message = std::move(message)};
        _hang = false;
    }
    // Purchases wait until Release.
    void Hang() {
        _hang = true;
        _chargeWhileHanging = false;
    }
    // Purchases are paid for and never answered, as when the game dies while the store's own screen is up.
    void HangAfterCharging() {
        Complete();
        _hang = _chargeWhileHanging = true;
    }
    // Every deferred purchase is paid for now, and waits to be delivered.
    void Approve() {
        for (Purchase& purchase : _deferred) {
            purchase.outcome = Outcome::Completed;
            Charge(purchase);
        }
        _deferred.clear();
        UnfinishedArrived().Raise();
    }
    void Release(Outcome outcome) {
        while (!_waiting.empty()) {
            Purchase answer = _answer;
            answer.outcome = outcome;
            Fill(answer, _waiting.front().first);
            _waiting.front().second.TrySetResult(answer);
            _waiting.pop_front();
        }
    }
    void SetPrice(std::string price) { _price = std::move(price); }

    const std::vector<std::string>& Requests() const { return _requests; }
    const std::vector<std::string>& FinishedIds() const { return _finished; }

    bool CanPurchase() const override { return true; }
    std::string LocalizedPrice(const std::string&) const override { return _price; }
    Task<Purchase> Buy(std::string productId) override {
        _requests.push_back(productId);
        if (_hang) {
            if (_chargeWhileHanging) {
                Purchase paid = _answer;
                Fill(paid, productId);
            }
            _waiting.emplace_back(productId, CompletionSource<Purchase>());
            return _waiting.back().second.GetTask();
        }
        Purchase answer = _answer;
        Fill(answer, productId);
        return FromResult(answer);
    }
    std::vector<Purchase> Unfinished() const override { return _unfinished; }
    void Finish(const std::string& transactionId) override {
        std::erase_if(_unfinished, [&](const Purchase& purchase) { return purchase.transactionId == transactionId; });
        _finished.push_back(transactionId);
        WriteLedger();
    }

private:
    void Fill(Purchase& answer, const std::string& productId) {
        answer.productId = productId;
        if (answer.outcome == Outcome::Completed || answer.outcome == Outcome::Deferred) {
            answer.transactionId = "scripted-" + std::to_string(++_serial);
        }
        if (answer.outcome == Outcome::Completed) Charge(answer);
        if (answer.outcome == Outcome::Deferred) _deferred.push_back(answer);
    }
    void Charge(const Purchase& purchase) {
        _unfinished.push_back(purchase);
        WriteLedger();
    }

    // The ledger: the last serial, then one line "transaction product" for each unfinished purchase.
    void ReadLedger() {
        if (_ledger.empty()) return;
        std::ifstream in(_ledger);
        in >> _serial;
        Purchase purchase{.outcome = Outcome::Completed};
        while (in >> purchase.transactionId >> purchase.productId) _unfinished.push_back(purchase);
    }
    void WriteLedger() const {
        if (_ledger.empty()) return;
        std::ofstream out(_ledger, std::ios::trunc);
        out << _serial << '\n';
        for (const Purchase& purchase : _unfinished) out << purchase.transactionId << ' ' << purchase.productId << '\n';
    }

    std::shared_ptr<Store> _previous;
    Purchase _answer{.outcome = Outcome::Completed};
    bool _hang = false;
    bool _chargeWhileHanging = false;
    int _serial = 0;
    std::string _ledger;
    std::vector<Purchase> _unfinished;
    std::vector<Purchase> _deferred;
    std::vector<std::string> _finished;
    std::string _price;
    std::vector<std::string> _requests;
    std::deque<std::pair<std::string, CompletionSource<Purchase>>> _waiting;
};

}  // namespace qv::test

// A store that takes money as the test tells it to, and remembers what it was asked to sell.
//
//     auto store = test::ScriptedStore::Install();
//     store->Complete();                 // every purchase from now on completes
//     store->Fail("card_declined", "Your card was declined.");
//     store->Hang();  ...  store->Release(Store::Outcome::Cancelled);
//
// Install puts it in place of the current store; Uninstall puts the old one back.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/store.h"

namespace qv::test {

class ScriptedStore : public Store {
public:
    static std::shared_ptr<ScriptedStore> Install() {
        auto store = std::make_shared<ScriptedStore>();
        store->_previous = Store::Current();
        Store::Current() = store;
        return store;
    }
    void Uninstall() {
        if (Store::Current().get() == this && _previous) Store::Current() = _previous;
    }

    void Complete() {
        _answer = {.outcome = Outcome::Completed};
        _hang = false;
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
    void Hang() { _hang = true; }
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

    bool CanPurchase() const override { return true; }
    std::string LocalizedPrice(const std::string&) const override { return _price; }
    Task<Purchase> Buy(std::string productId) override {
        _requests.push_back(productId);
        if (_hang) {
            _waiting.emplace_back(productId, CompletionSource<Purchase>());
            return _waiting.back().second.GetTask();
        }
        Purchase answer = _answer;
        Fill(answer, productId);
        return FromResult(answer);
    }

private:
    void Fill(Purchase& answer, const std::string& productId) {
        answer.productId = productId;
        if (answer.outcome == Outcome::Completed || answer.outcome == Outcome::Deferred) {
            answer.transactionId = "scripted-" + std::to_string(_requests.size());
        }
    }

    std::shared_ptr<Store> _previous;
    Purchase _answer{.outcome = Outcome::Completed};
    bool _hang = false;
    std::string _price;
    std::vector<std::string> _requests;
    std::deque<std::pair<std::string, CompletionSource<Purchase>>> _waiting;
};

}  // namespace qv::test

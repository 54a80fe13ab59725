#include "network/matching.h"

#include "network/network_result.h"
#include "src/game/match/game_setting.h"
#include "src/game/match/league_record.h"

namespace gumo::net {

using Gumo::Online::MemberInfo;

void BaseMatchingInet::KeepSoftError(int32_t code, int32_t, uint8_t, void* context) {
    static_cast<BaseMatchingInet*>(context)->lastSoftError_ = code;
}

BaseMatchingInet::~BaseMatchingInet() {
    if (errorStack_ != nullptr) errorStack_->SetHandler(nullptr, nullptr);
}

void BaseMatchingInet::SetErrorStack(NetworkResult* stack) {
    BaseMatching::SetErrorStack(stack);
    if (stack != nullptr) stack->SetHandler(&KeepSoftError, this);
}

void BaseMatchingInet::ReportMatchResult(uint8_t counted, uint8_t keepLeagueMark, uint8_t decrementCounter) {
    Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
    if (matchMode_ == kLeagueMatch && keepLeagueMark == 0) {
        const bool marked = (r->leagueFlags & Gumo::kLeagueMatchInProgress) != 0;
        r->leagueFlags = static_cast<uint8_t>(r->leagueFlags & ~Gumo::kLeagueMatchInProgress);
        if (decrementCounter != 0 && marked && r->abandonCounter > 0) --r->abandonCounter;
    }
    if (counted == 0) return;
    if (matchMode_ == kLeagueMatch) {
        if (r->leagueCount < Gumo::kCounterMax) ++r->leagueCount;
        ApplyLeagueResult();
    } else {
        if (r->roomCount < Gumo::kCounterMax) ++r->roomCount;
        ApplyRoomResult();
    }
}

uint32_t BaseMatchingInet::GetWaitMessageId(uint8_t extraLosses) const {
    const Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
    return Gumo::Online::RankOutlook(r->rank, r->rankWins, static_cast<uint32_t>(r->rankLosses) + extraLosses);
}

uint32_t BaseMatchingInet::GetLeagueMatchStake(uint32_t member) const {
    MemberInfo self{}, opponent{};
    if (!GetMemberInfo(member, &self) || !GetMemberInfo(member ^ 1u, &opponent)) return kNoStake;
    Gumo::Online::SanitizeMemberInfo(&self);
    Gumo::Online::SanitizeMemberInfo(&opponent);
    return Gumo::Online::LeagueMatchStake(self, opponent);
}

void BaseMatchingInet::BeginLeagueMatch(bool save) {
    if (matchMode_ != kLeagueMatch) return;
    if (save) Gumo::GetLeagueRecord()->leagueFlags |= Gumo::kLeagueMatchInProgress;
    leagueStake_ = GetLeagueMatchStake(GetOwnIndex());
}

void BaseMatchingInet::ApplyLeagueResult() {
    Gumo::LeagueRecord* r = Gumo::GetLeagueRecord();
    const uint32_t own = GetOwnIndex();
    const Gumo::PlayerSettingRecord* self = Gumo::GetPlayerSetting(own);
    const Gumo::PlayerSettingRecord* other = Gumo::GetPlayerSetting(own ^ 1u);
    Gumo::Online::LeagueResult result;
    result.won = self != nullptr && (self->flags & Gumo::kFlagSetWon) != 0;
    MemberInfo opponent{};
    if (GetMemberInfo(own ^ 1u, &opponent)) {
        Gumo::Online::SanitizeMemberInfo(&opponent);
        result.opponentRate = opponent.rate;
    } else {
        result.opponentRate = r->rate;
    }
    const Gumo::PlayerSettingRecord* winner = result.won ? self : other;
    result.h = winner != nullptr ? Gumo::Online::RatingHandicap(*winner) : 0;
    result.stake = leagueStake_;
    result.streakFrozen = IsStreakFrozen();
    Gumo::Online::ApplyLeagueResult(r, result);
}

void BaseMatchingInet::ApplyRoomResult() {
    const Gumo::PlayerSettingRecord* self = Gumo::GetPlayerSetting(GetOwnIndex());
    Gumo::Online::ApplyRoomResult(Gumo::GetLeagueRecord(), self != nullptr && (self->flags & Gumo::kFlagSetWon) != 0);
}

}  // namespace gumo::net

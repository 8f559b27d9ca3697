#pragma once
// A small ink story that uses most of what a runner keeps: variables, visit
// and turn counts, random numbers and shuffles, a thread, tunnels, a
// function, a list and tags, with choices once-only, sticky, conditional and
// a fallback. The saved-state tests play every path of it; the saved-state
// fuzzer loads states of it.

namespace fernhollow::test {

inline constexpr const char* market_source = R"(VAR gold = 0
VAR mood = "calm"
LIST weather = sunny, (rain), fog

-> gate

=== gate ===
The gate {~creaks|groans|sighs}. You carry {gold} gold. # place: gate
<- rumours
* [Walk in] -> walk -> square
* [Wait] # patient
    ~ weather = fog
    ~ mood = "uneasy {gold}"
    Mist rises{gate > 1: again}: {weather}. # mist
    -> gate
+ {gate > 2} [Leave] -> leaving

=== rumours ===
* [Listen] The crowd whispers {~of dragons|of taxes|of nothing}.
    ~ gold = gold + RANDOM(1, 3)
    -> square

=== walk ===
You walk{walk > 1: again}, {RANDOM(1, 100)} steps.
~ gold += 1
->->

=== square ===
The square{TURNS_SINCE(-> gate) > 1:, quiet}. Mood: {mood}. Gold: {gold}.
{weather ? fog: Fog hangs low.}
* [Buy bread]
    ~ gold -= 1
    -> counter("bread") ->
    -> square
* [Count coins] You count {coins(gold)}.
    -> square
* [Go back] -> gate
* -> leaving

=== counter(item) ===
You buy {item} for a coin{gold < 0:, which you do not have}.
->->

=== function coins(n) ===
{
- n <= 0: ~ return "nothing"
- n == 1: ~ return "one coin"
- else: ~ return "{n} coins"
}

=== leaving ===
You leave with {gold} gold, mood {mood}, weather {weather}. The gate saw you {gate} times.
-> END
)";

}  // namespace fernhollow::test

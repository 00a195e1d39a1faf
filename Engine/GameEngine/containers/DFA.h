#pragma once

// DFA<T>: a deterministic state machine over words, its states kept in a Map by name. The acting
// command parser builds one: it adds states (the first added becomes the start state) and
// transitions, then resets it and feeds it the words of a line; the line is accepted when the
// state reached accepts.

#include "containers/Map.h"

template <class T>
class DFA
{
public:
    // Runs when a state is entered, with the word that led there and the DFA's user data.
    typedef void (*EnterCallback)(const T& word, void* pUserData);
    // Rewrites an input word before it is looked up.
    typedef void (*TranslateCallback)(const T& word, T& translated, void* pUserData);

    template <class U>
    class State
    {
    public:
        Map<U, U> mTransitions; // input word -> name of the next state
        U mName;
        bool mbAccepting = false;
        EnterCallback mpfnOnEnter = nullptr;
    };

    Map<T, State<T>> mStates;
    T mCurrentState;
    T mStartState;
    bool mbCurrentAccepting = false;
    void* mpUserData = nullptr;
    TranslateCallback mpfnTranslate = nullptr;

    DFA() { Reset(); }

    // Back to the start state; its accepting flag becomes the cached one (false when no state
    // has the start state's name).
    void Reset()
    {
        mCurrentState = mStartState;
        auto it = mStates.find(mStartState);
        mbCurrentAccepting = it != mStates.end() && it->second.mbAccepting;
    }

    // Adds a state; one already present is kept as it is. False when it could not be added.
    bool AddState(const T& name, bool accepting, EnterCallback onEnter = nullptr)
    {
        if (mStates.find(name) != mStates.end())
            return true;
        State<T> state;
        state.mName = name;
        state.mbAccepting = accepting;
        state.mpfnOnEnter = onEnter;
        try
        {
            mStates.emplace(name, state);
        }
        catch (const std::exception&)
        {
            return false;
        }
        return true;
    }

    // Sets (or replaces) the target of word from state `from`; false when `from` is not a state
    // or the transition could not be stored.
    bool AddTransition(const T& from, const T& word, const T& to)
    {
        auto it = mStates.find(from);
        if (it == mStates.end())
            return false;
        try
        {
            it->second.mTransitions[word] = to;
        }
        catch (const std::exception&)
        {
            return false;
        }
        return true;
    }

    // Moves along the transition of word (translated first when a translator is set). An unknown
    // current state or a word without a transition answers false and changes nothing.
    bool Feed(const T& word)
    {
        auto current = mStates.find(mCurrentState);
        if (current == mStates.end())
            return false;
        T input = word;
        if (mpfnTranslate)
            mpfnTranslate(word, input, mpUserData);
        auto transition = current->second.mTransitions.find(input);
        if (transition == current->second.mTransitions.end())
            return false;
        const T target = transition->second;
        auto next = mStates.find(target);
        if (next == mStates.end())
        {
            // A transition may name a state never added: it comes into being empty.
            try
            {
                next = mStates.emplace(target, State<T>()).first;
            }
            catch (const std::exception&)
            {
                return false;
            }
        }
        mCurrentState = target;
        mbCurrentAccepting = next->second.mbAccepting;
        if (next->second.mpfnOnEnter)
            next->second.mpfnOnEnter(input, mpUserData);
        return true;
    }
};

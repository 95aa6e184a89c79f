#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completions of pelluna-render and pelluna in a clean bash
# (--norc), once on their own and once after the bash-completion package's
# own script: what they offer for pictures, outputs, modes and options.
# usage: completion.sh COMPLETION_DIR
set -uo pipefail
export LC_ALL=C
dir=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir sub
touch a.pgm b.PNG c.txt d.jpeg e.gif f.webp g.ppm h.bmp i.mp4 'j k.jpg'
failed=0
pictures="a.pgm b.PNG d.jpeg e.gif f.webp g.ppm h.bmp j k.jpg sub "

# offers SETUP WORDS...: what completing the last word offers, sorted, on
# one line; the first word is the command.
offers() {
    local setup=$1
    shift
    bash --norc --noprofile -c '
        '"$setup"'
        source "$1/$2" || exit 1
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        read -r -a words <<<"$(complete -p "$1")"
        "${words[2]}" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        ((${#COMPREPLY[@]} == 0)) || printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
    ' bash "$dir" "$@" 2>"$work/stderr"
}

# Each case: the words typed (the last one being completed) | what is
# offered; "(options: ...)" lists options that must be among the offers.
cases=(
    "pelluna-render --picture ''|$pictures"
    "pelluna-render --picture = ''|$pictures"
    "pelluna-render --picture s|sub "
    "pelluna-render --out ''|b.PNG e.gif f.webp i.mp4 sub "
    "pelluna-render --out = ''|b.PNG e.gif f.webp i.mp4 sub "
    "pelluna-render --mode s|storm "
    "pelluna-render --ti|--ticks "
    "pelluna-render -|(options: -h --help --version --picture --out --ticks)"
    "pelluna-render --ticks ''|"
    "pelluna ''|$pictures"
    "pelluna -|(options: -h --help --version --wide --mode --scale-to-area)"
    "pelluna --mode st|storm "
    "pelluna --mode=storm --wide ''|$pictures"
    "pelluna --auto-rate 3 a.pgm ''|"
    "pelluna --click-size ''|"
    "pelluna -- ''|$pictures"
    "pelluna a.pgm ''|"
    "pelluna --help ''|"
)
setups=("" "source /usr/share/bash-completion/bash_completion")
for setup in "${setups[@]}"; do
    [[ -z $setup || -r /usr/share/bash-completion/bash_completion ]] || continue
    label=${setup:+with bash-completion}
    label=${label:-plain bash}
    for c in "${cases[@]}"; do
        words=${c%%|*} want=${c#*|}
        eval "set -- $words"
        got=$(offers "$setup" "$@")
        if [[ $want == "(options: "* ]]; then
            for opt in ${want#(options: }; do
                opt=${opt%)}
                [[ " $got " == *" $opt "* ]] ||
                    { echo "FAIL ($label): '$words' does not offer $opt: $got" >&2; failed=1; }
            done
        elif [[ $got != "$want" ]]; then
            echo "FAIL ($label): '$words' offers '$got', expected '$want'" >&2
            failed=1
        fi
        if [[ -s $work/stderr ]]; then
            echo "FAIL ($label): '$words' writes to standard error: $(cat "$work/stderr")" >&2
            failed=1
        fi
    done
done
exit $failed

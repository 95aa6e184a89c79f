#!/usr/bin/env bash
# The bash completion of pelluna-render in a clean bash (--norc), once on
# its own and once after the bash-completion package's own script: what it
# offers for pictures, outputs, modes and options.
# usage: completion.sh COMPLETION
set -uo pipefail
completion=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir sub
touch a.pgm b.PNG c.txt d.jpeg e.gif f.webp g.ppm h.bmp i.mp4 'j k.jpg'
failed=0

# offers SETUP WORDS...: what completing the last word offers, sorted, one line.
offers() {
    local setup=$1
    shift
    bash --norc --noprofile -c '
        '"$setup"'
        source "$1" || exit 1
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _pelluna_render pelluna-render "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        ((${#COMPREPLY[@]} == 0)) || printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
    ' bash "$completion" "$@" 2>"$work/stderr"
}

# Each case: the words typed (the last one being completed) | what is offered.
cases=(
    "--picture ''|a.pgm b.PNG d.jpeg g.ppm h.bmp j k.jpg sub "
    "--picture = ''|a.pgm b.PNG d.jpeg g.ppm h.bmp j k.jpg sub "
    "--picture s|sub "
    "--out ''|b.PNG e.gif f.webp i.mp4 sub "
    "--out = ''|b.PNG e.gif f.webp i.mp4 sub "
    "--mode s|storm "
    "--ti|--ticks "
    "-|(every option)"
    "--ticks ''|"
)
setups=("" "source /usr/share/bash-completion/bash_completion")
for setup in "${setups[@]}"; do
    [[ -z $setup || -r /usr/share/bash-completion/bash_completion ]] || continue
    label=${setup:+with bash-completion}
    label=${label:-plain bash}
    for c in "${cases[@]}"; do
        words=${c%%|*} want=${c#*|}
        eval "set -- pelluna-render $words"
        got=$(offers "$setup" "$@")
        if [[ $words == - ]]; then
            # Every option, the short help among them.
            for opt in -h --help --version --picture --out --ticks; do
                [[ " $got " == *" $opt "* ]] || { echo "FAIL ($label): '-' does not offer $opt: $got" >&2; failed=1; }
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

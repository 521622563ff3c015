#!/usr/bin/env bash
# Derives the deb-src entries that apt-get source needs from a machine's own apt
# sources: every enabled deb entry, with the same URIs, suites, components and options
# and the type deb-src, less what a deb-src entry already names.
#   tools/deb-src-entries.sh <apt folder, e.g. /etc/apt> <output folder>
# Reads sources.list and, in sources.list.d, the *.list and *.sources files whose names
# apt accepts. One-line entries are written to skerrow-deb-src.list, deb822 stanzas to
# skerrow-deb-src.sources; a form with nothing to write leaves no file. The output's
# own files are not read, so running again after they are installed gives them again.
set -euo pipefail

apt_dir="$1"
out_dir="$2"
own="skerrow-deb-src"

# The entries, one index per deb or deb-src entry (a deb822 stanza is one entry).
forms=() types=() uris=() suites=() components=() options=()
# "uri suite component" (component empty for a flat suite) of every deb-src entry,
# then also of every deb-src entry written.
declare -A covered=()

add_entry()   # form types uris suites components options
{
    forms+=("$1") types+=("$2") uris+=("$3") suites+=("$4") components+=("$5") options+=("$6")
}

key()   # uri suite component
{
    local uri="$1"
    while [[ "$uri" == */ ]]; do uri="${uri%/}"; done
    printf '%s %s %s' "$uri" "$2" "$3"
}

read_one_line_file()
{
    local line words i option_words w opts
    while IFS= read -r line || [ -n "$line" ]; do
        line="${line%%#*}"
        read -r -a words <<<"$line" || true
        [ ${#words[@]} -ge 3 ] || continue
        [[ "${words[0]}" == deb || "${words[0]}" == deb-src ]] || continue

        # Options: "[a=b c=d]", which may be spread over several words.
        i=1 opts=""
        if [[ "${words[1]}" == "["* ]]; then
            option_words=()
            while [ "$i" -lt ${#words[@]} ]; do
                w="${words[$i]}"
                i=$((i + 1))
                option_words+=("$w")
                [[ "$w" == *"]" ]] && break
            done
            opts="${option_words[*]}"
            opts="${opts#[}" opts="${opts%]}"
            read -r -a option_words <<<"$opts" || true
            opts="${option_words[*]}"
        fi

        [ $((i + 1)) -lt ${#words[@]} ] || continue
        add_entry line "${words[0]}" "${words[$i]}" "${words[$((i + 1))]}" "${words[*]:$((i + 2))}" "$opts"
    done <"$1"
}

is_off()
{
    case "${1,,}" in
        no|false|off|0|disable|without) return 0 ;;
        *) return 1 ;;
    esac
}

read_deb822_file()
{
    local line name value field="" s_types="" s_uris="" s_suites="" s_components="" s_enabled=yes s_extra=""

    flush()
    {
        if [ -n "$s_types" ] && [ -n "$s_uris" ] && [ -n "$s_suites" ] && ! is_off "$s_enabled"; then
            add_entry deb822 "$s_types" "$s_uris" "$s_suites" "$s_components" "$s_extra"
        fi
        field="" s_types="" s_uris="" s_suites="" s_components="" s_enabled=yes s_extra=""
    }

    while IFS= read -r line || [ -n "$line" ]; do
        if [[ "$line" =~ ^[[:space:]]*$ ]]; then
            flush
        elif [[ "$line" == \#* ]]; then
            continue
        elif [[ "$line" =~ ^[[:space:]] ]]; then
            # A continuation line belongs to the field above it.
            case "$field" in
                types) s_types+=" $line" ;;
                uris) s_uris+=" $line" ;;
                suites) s_suites+=" $line" ;;
                components) s_components+=" $line" ;;
                enabled) ;;
                ?*) s_extra+=$'\n'"$line" ;;
            esac
        elif [[ "$line" == *:* ]]; then
            name="${line%%:*}"
            value="${line#*:}"
            field="${name,,}"
            case "$field" in
                types) s_types="$value" ;;
                uris) s_uris="$value" ;;
                suites) s_suites="$value" ;;
                components) s_components="$value" ;;
                enabled) s_enabled="${value//[[:space:]]/}" ;;
                *) s_extra+="${s_extra:+$'\n'}$line" ;;
            esac
        fi
    done <"$1"
    flush
}

has_word()   # list word
{
    local w
    for w in $1; do [ "$w" = "$2" ] && return 0; done
    return 1
}

# The files in the order apt reads them.
[ -f "$apt_dir/sources.list" ] && read_one_line_file "$apt_dir/sources.list"
for f in "$apt_dir"/sources.list.d/*; do
    [ -f "$f" ] || continue
    base="$(basename "$f")"
    [[ "$base" =~ ^[A-Za-z0-9_.-]+$ ]] || continue
    case "$base" in
        "$own".*) ;;
        *.list) read_one_line_file "$f" ;;
        *.sources) read_deb822_file "$f" ;;
    esac
done

# The lists below split on white space only.
set -f

for n in "${!forms[@]}"; do
    has_word "${types[$n]}" deb-src || continue
    for uri in ${uris[$n]}; do
        for suite in ${suites[$n]}; do
            if [[ "$suite" == */ ]]; then
                covered["$(key "$uri" "$suite" "")"]=1
            else
                for c in ${components[$n]}; do covered["$(key "$uri" "$suite" "$c")"]=1; done
            fi
        done
    done
done

list_out="" sources_out=""

for n in "${!forms[@]}"; do
    has_word "${types[$n]}" deb || continue
    for uri in ${uris[$n]}; do
        # A disc is read by apt-cdrom, not fetched; it has no sources to offer here.
        [[ "$uri" == cdrom:* ]] && continue
        for suite in ${suites[$n]}; do
            missing=()
            if [[ "$suite" == */ ]]; then
                [ -n "${covered["$(key "$uri" "$suite" "")"]:-}" ] && continue
                covered["$(key "$uri" "$suite" "")"]=1
            else
                for c in ${components[$n]}; do
                    [ -n "${covered["$(key "$uri" "$suite" "$c")"]:-}" ] && continue
                    covered["$(key "$uri" "$suite" "$c")"]=1
                    missing+=("$c")
                done
                [ ${#missing[@]} -gt 0 ] || continue
            fi

            if [ "${forms[$n]}" = line ]; then
                list_out+="deb-src${options[$n]:+ [${options[$n]}]} $uri $suite${missing[*]:+ ${missing[*]}}"$'\n'
            else
                sources_out+=$'\n'"Types: deb-src"$'\n'"URIs: $uri"$'\n'"Suites: $suite"$'\n'
                [ ${#missing[@]} -gt 0 ] && sources_out+="Components: ${missing[*]}"$'\n'
                [ -n "${options[$n]}" ] && sources_out+="${options[$n]}"$'\n'
            fi
        done
    done
done

header="# Source entries for apt-get source, made from this machine's deb entries by tools/setup.sh."

mkdir -p "$out_dir"
if [ -n "$list_out" ]; then
    printf '%s\n%s' "$header" "$list_out" >"$out_dir/$own.list"
else
    rm -f "$out_dir/$own.list"
fi
if [ -n "$sources_out" ]; then
    printf '%s\n%s' "$header" "$sources_out" >"$out_dir/$own.sources"
else
    rm -f "$out_dir/$own.sources"
fi

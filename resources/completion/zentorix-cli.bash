# bash completion for zentorix-cli
_zentorix_cli() {
    local cur prev words cword
    _init_completion 2>/dev/null || {
        cur=${COMP_WORDS[COMP_CWORD]}
        prev=${COMP_WORDS[COMP_CWORD-1]}
        words=("${COMP_WORDS[@]}")
        cword=$COMP_CWORD
    }
    local commands="info ls show export import convert check create import-bfd export-bfd merge import-vcard export-vcard cleanup"

    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi

    local command=${words[1]}
    case $prev in
        --format)
            if [[ $command == show ]]; then
                COMPREPLY=($(compgen -W "tsv json" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "tsv csv json" -- "$cur"))
            fi
            return ;;
        --favourites)
            COMPREPLY=($(compgen -W "0 1 2 3 4 5" -- "$cur"))
            return ;;
        --mode)
            COMPREPLY=($(compgen -W "0 1 2 3 4 5 6 7 8 9 10 device" -- "$cur"))
            return ;;
        --wait)
            return ;;
        --sort)
            COMPREPLY=($(compgen -W "name reading fax company" -- "$cur"))
            return ;;
        --fix-format)
            COMPREPLY=($(compgen -W "national digits international" -- "$cur"))
            return ;;
    esac

    local options="--help"
    case $command in
        ls) options+=" --groups --individuals --favourites --format --sort --descending" ;;
        export|export-bfd|export-vcard) options+=" --groups --individuals --favourites" ;;
        show) options+=" --format" ;;
        import) options+=" --mode --dry-run" ;;
        check) options+=" --repair --numbers --region --format --fix-format" ;;
    esac
    case $command in
        import|convert|check|create|import-bfd|merge|import-vcard) options+=" --wait" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # Which file the next argument is: count the arguments before it.
    local i position=0
    for ((i = 2; i < cword; i++)); do
        case ${words[i]} in
            --format|--favourites|--mode|--wait|--region|--fix-format|--sort) ((i++)) ;;
            -*) ;;
            *) ((position++)) ;;
        esac
    done
    local pattern='*.@(kdt2|kdt|KDT2|KDT)'
    case $command:$position in
        convert:0|import:1) pattern='*.@(csv|CSV)' ;;
        export:1) pattern='*.@(csv|CSV)' ;;
        import-bfd:1|export-bfd:1) pattern='*.@(bfd|BFD)' ;;
        import-vcard:1|export-vcard:1) pattern='*.@(vcf|VCF)' ;;
        show:1) return ;;
    esac
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -X "!$pattern" -- "$cur") $(compgen -d -- "$cur"))
} &&
    complete -F _zentorix_cli zentorix-cli

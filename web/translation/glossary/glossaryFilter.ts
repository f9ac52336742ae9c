// The glossary panel's search: a term matches when its rendering, source term, domain or
// definition contains the query, without case.
import type { AppliedGlossaryTerm } from '../corrections/userOverrides';

export function glossarySearchQuery(query: string): string {
  return query.trim().toLocaleLowerCase('zh-TW');
}

export function filterGlossaryTerms(terms: readonly AppliedGlossaryTerm[], query: string): AppliedGlossaryTerm[] {
  const wanted = glossarySearchQuery(query);
  if (wanted === '') return [...terms];
  return terms.filter((term) =>
    [term.targetTerm, term.sourceTerm, term.domain ?? '', term.definition ?? ''].some((field) =>
      field.toLocaleLowerCase('en').includes(wanted),
    ),
  );
}

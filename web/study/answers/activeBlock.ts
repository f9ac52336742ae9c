// The block the reading views and the notes agree on, and who set it.
export interface ActiveBlock {
  blockId: string;
  /** "reader": set from the reading view (the notes scroll to it); "notes": set from the notes themselves. */
  source: 'reader' | 'notes';
}

export type SetActiveBlock = (block: ActiveBlock) => void;

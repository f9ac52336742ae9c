// Where the body text of the ground-truth documents comes from, as every document says it.
export const attribution =
  'The body text is adapted from “Psychology 2e” by Rose M. Spielman, William J. Jenkins and Marilyn D. Lovett, OpenStax, licensed under the Creative Commons Attribution 4.0 International License (access for free at openstax.org); the Quillmere project set it in this layout and wrote the passages about reading text, whose listings are the project’s own code.';
